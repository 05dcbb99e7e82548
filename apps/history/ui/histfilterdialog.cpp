/*
 * Moves filter criteria between a HistFilter record and a set of numbered controls. Showing the
 * dialog copies the record into m_work, fills unticked criteria from the selected transport and
 * draws the result; OK reads the controls back, stores and saves the record, then gets the main
 * window to search again. The number of a check box is also its index in the flag tables of
 * showfilter and takefilter, so these two must change together. m_suppress separates values
 * written by code from values typed by the user, and m_keptLocks holds the lock state to return to
 * when a password is refused.
 */
#include "apps/history/ui/histfilterdialog.h"

#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <cmath>

namespace {

// The order matters: buildControls preselects index 3, which is the same 50000 as
// defaultLastCount.
const QStringList lastCounts{
    QStringLiteral("1000"),    QStringLiteral("10000"),   QStringLiteral("20000"),
    QStringLiteral("50000"),   QStringLiteral("100000"),  QStringLiteral("200000"),
    QStringLiteral("300000"),  QStringLiteral("500000"),  QStringLiteral("1000000"),
    QStringLiteral("2000000"), QStringLiteral("5000000"), QStringLiteral("10000000")};
constexpr int32_t defaultLastCount = 50000;

// Text that is no whole decimal number counts as 0, so an empty field and "12a" both give 0, while
// " 12 " gives 12.
int decimal(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The width pads with leading zeros: 0x1A2 with width 4 becomes "01A2", with the default width
// "1A2".
QString hexText(uint32_t value, int width = 0) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

QDate dateOf(ZvDateTime t) { return toQDateTime(t).date(); }
QTime timeOf(ZvDateTime t) { return toQDateTime(t).time(); }

// The day number comes from midnight of the date, cut to whole days, and the time is added as a
// fraction of a day. 06:00:00 is 21,600,000 ms, which adds 0.25. The divisor is a double; an
// integer division would lose the time of day.
ZvDateTime combine(const QDate& date, const QTime& time) {
    return std::floor(fromQDateTime(QDateTime(date, QTime(0, 0)))) +
           time.msecsSinceStartOfDay() / 86'400'000.0;
}

} // namespace

// The controls must exist before the captions are set, because setCaptions looks up the group
// boxes by name and uses the result unchecked. The filter is held by reference and has to outlive
// the dialog.
THistFilter::THistFilter(HistFilter& filter, Hooks hooks, QWidget* parent)
    : QDialog(parent), m_filter(filter), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("HistFilter"));
    buildControls();
    setCaptions();
}

// Creates the controls with the dialog as parent, sorts them into group boxes, sets the first
// choices and connects the signals last. The arrays are used from index 1 so that an index equals
// the number in the object name; slot 0 stays null.
void THistFilter::buildControls() {
    auto* grid = new QGridLayout(this);
    for (int k = 1; k <= 13; ++k) {
        CheckBox[k] = new QCheckBox(this);
        CheckBox[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k));
    }
    for (int k = 1; k <= 10; ++k) {
        Edit[k] = new QLineEdit(this);
        Edit[k]->setObjectName(QStringLiteral("Edit%1").arg(k));
    }
    for (int k = 1; k <= 8; ++k) {
        RadioButton[k] = new QRadioButton(this);
        RadioButton[k]->setObjectName(QStringLiteral("RadioButton%1").arg(k));
    }
    DateTimePicker1 = new QTimeEdit(this);
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker3 = new QTimeEdit(this);
    DateTimePicker4 = new QDateEdit(this);
    // The casts give both list entries the common base type, which the initializer list needs.
    for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(DateTimePicker1),
                                  static_cast<QDateTimeEdit*>(DateTimePicker3)})
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(DateTimePicker2),
                                  static_cast<QDateTimeEdit*>(DateTimePicker4)})
        picker->setCalendarPopup(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->addItems(lastCounts);
    ComboBox1->setCurrentIndex(3);
    Button1 = new QPushButton(this);
    Button2 = new QPushButton(this);
    Button3 = new QPushButton(this);
    // Without auto default, QDialog does not pick one of these buttons for the Enter key;
    // keyPressEvent decides what Enter does.
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setAutoDefault(false);
    // Set before textChanged is connected, so this first value does not tick box 13. showfilter
    // later replaces it with the value from the record.
    Edit[10]->setText(QStringLiteral("14"));

    // Destinations and stations of both sides.
    auto* sides = new QGroupBox(this);
    // Adding a widget to this layout makes the group box its parent. Radio buttons exclude each
    // other among siblings, so placing 4 to 6, 7 and 8, and 1 to 3 in separate boxes is what makes
    // them three independent choices.
    auto* s = new QGridLayout(sides);
    s->addWidget(CheckBox[1], 0, 0);
    s->addWidget(Edit[1], 0, 1, 1, 4);
    s->addWidget(CheckBox[2], 1, 0);
    s->addWidget(Edit[2], 1, 1, 1, 4);
    s->addWidget(RadioButton[4], 2, 1);
    s->addWidget(RadioButton[5], 2, 2);
    s->addWidget(RadioButton[6], 2, 3);
    s->addWidget(CheckBox[3], 3, 0);
    s->addWidget(new QLabel(QStringLiteral("Z"), this), 3, 1);
    s->addWidget(Edit[6], 3, 2);
    s->addWidget(new QLabel(QStringLiteral("S"), this), 3, 3);
    s->addWidget(Edit[7], 3, 4);
    s->addWidget(CheckBox[4], 4, 0);
    s->addWidget(new QLabel(QStringLiteral("Z"), this), 4, 1);
    s->addWidget(Edit[8], 4, 2);
    s->addWidget(new QLabel(QStringLiteral("S"), this), 4, 3);
    s->addWidget(Edit[9], 4, 4);
    s->addWidget(CheckBox[11], 5, 0);
    s->addWidget(CheckBox[12], 5, 2, 1, 3);
    auto* combination = new QGroupBox(this);
    combination->setObjectName(QStringLiteral("GroupBox3"));
    auto* c = new QVBoxLayout(combination);
    c->addWidget(RadioButton[7]);
    c->addWidget(RadioButton[8]);
    auto* times = new QGroupBox(this);
    times->setObjectName(QStringLiteral("GroupBox2"));
    auto* t = new QGridLayout(times);
    t->addWidget(CheckBox[5], 0, 0);
    t->addWidget(DateTimePicker2, 0, 1);
    t->addWidget(DateTimePicker1, 0, 2);
    t->addWidget(CheckBox[6], 1, 0);
    t->addWidget(DateTimePicker4, 1, 1);
    t->addWidget(DateTimePicker3, 1, 2);
    t->addWidget(RadioButton[1], 2, 0);
    t->addWidget(RadioButton[2], 2, 1);
    t->addWidget(RadioButton[3], 2, 2);
    auto* further = new QGroupBox(this);
    further->setObjectName(QStringLiteral("GroupBox4"));
    auto* f = new QGridLayout(further);
    f->addWidget(CheckBox[7], 0, 0);
    f->addWidget(Edit[3], 0, 1);
    f->addWidget(CheckBox[8], 1, 0);
    f->addWidget(Edit[4], 1, 1);
    f->addWidget(CheckBox[9], 2, 0);
    f->addWidget(CheckBox[10], 3, 0);
    f->addWidget(Edit[5], 3, 1);
    f->addWidget(CheckBox[13], 4, 0);
    f->addWidget(Edit[10], 4, 1);
    auto* last = new QGroupBox(this);
    last->setObjectName(QStringLiteral("GroupBox5"));
    auto* l = new QVBoxLayout(last);
    l->addWidget(ComboBox1);

    grid->addWidget(sides, 0, 0);
    grid->addWidget(combination, 0, 1);
    grid->addWidget(times, 1, 0);
    grid->addWidget(further, 1, 1);
    grid->addWidget(last, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    grid->addLayout(buttons, 2, 1);

    // Done after the buttons have moved into their group boxes. While they were still siblings in
    // the dialog, checking one would have cleared the others.
    RadioButton[4]->setChecked(true);
    RadioButton[7]->setChecked(true);
    RadioButton[1]->setChecked(true);

    connect(Button1, &QPushButton::clicked, this, &THistFilter::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &THistFilter::Button3Click);
    connect(CheckBox[11], &QCheckBox::toggled, this, &THistFilter::lockClicked);
    connect(CheckBox[12], &QCheckBox::toggled, this, &THistFilter::lockClicked);
    // The box number is captured by value, as the loop variable is gone when the signal arrives.
    for (int box = 1; box <= 4; ++box)
        connect(CheckBox[box], &QCheckBox::toggled, this, [this, box] { exclusive(box); });
    // Typing a value ticks its criterion.
    const std::pair<int, int> ticks[] = {{1, 1}, {2, 2}, {6, 3}, {7, 3},  {8, 4},
                                         {9, 4}, {3, 7}, {4, 8}, {5, 10}, {10, 13}};
    // Two edits may share a box: edits 6 and 7 both tick box 3, as they are the two halves of one
    // value, and 8 and 9 do the same for box 4.
    for (const std::pair<int, int>& tick : ticks)
        connect(Edit[tick.first], &QLineEdit::textChanged, this,
                [this, box = tick.second] { autotick(box); });
    // Time and date of one limit are separate controls for one criterion, so a change in either
    // ticks box 5; the second pair does the same for box 6.
    for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(DateTimePicker1),
                                  static_cast<QDateTimeEdit*>(DateTimePicker2)})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { autotick(5); });
    for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(DateTimePicker3),
                                  static_cast<QDateTimeEdit*>(DateTimePicker4)})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { autotick(6); });
}

// Runs in the constructor and again at each show, so the texts follow the language set by then.
void THistFilter::setCaptions() {
    setWindowTitle(langtext(103));
    const std::pair<int, int> boxes[] = {{1, 114}, {2, 115}, {3, 248},  {4, 249},
                                         {5, 246}, {6, 247}, {7, 271},  {8, 272},
                                         {9, 250}, {10, 21}, {11, 270}, {12, 270}};
    for (const auto& [box, text] : boxes)
        CheckBox[box]->setText(langtext(text));
    CheckBox[13]->setText(langtext(273) + QStringLiteral(" ="));
    const std::pair<int, int> radios[] = {{1, 124}, {2, 122}, {3, 123}, {4, 132},
                                          {5, 115}, {6, 133}, {7, 253}, {8, 254}};
    for (const auto& [radio, text] : radios)
        RadioButton[radio]->setText(langtext(text));
    // The names must match those given in buildControls; a group box that is not found would be a
    // null pointer here.
    findChild<QGroupBox*>(QStringLiteral("GroupBox3"))->setTitle(langtext(252));
    findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->setTitle(langtext(251));
    findChild<QGroupBox*>(QStringLiteral("GroupBox4"))->setTitle(langtext(280));
    findChild<QGroupBox*>(QStringLiteral("GroupBox5"))->setTitle(langtext(281));
    Button1->setText(langtext(11));
    Button2->setText(langtext(10));
    Button3->setText(langtext(274));
}

// The snapshot comes first because presetfromselection writes into it. Suppression spans the whole
// refill; otherwise setting the edit texts would tick their criteria as if the user had typed
// them.
void THistFilter::showEvent(QShowEvent* event) {
    m_suppress = true;
    m_work = m_filter.snapshot();
    presetfromselection();
    setCaptions();
    m_suppress = false;
    QDialog::showEvent(event);
}

// Values that change while the dialog is hidden must not tick criteria, so suppression stays on
// until the end of the next showEvent.
void THistFilter::hideEvent(QHideEvent* event) {
    m_suppress = true;
    QDialog::hideEvent(event);
}

// A ticked box protects its value, and an unticked one takes it from the selected transport.
// Without a selection hook the presets come from an empty transport. The changes go into m_work
// and reach the controls through showfilter.
void THistFilter::presetfromselection() {
    const transport s = m_hooks.selected ? m_hooks.selected() : transport{};
    transport& t = m_work.templ;
    if (!CheckBox[1]->isChecked())
        t.dest[0] = s.dest[0];
    // dest[0] belongs to box 1, so the three radio buttons choose among entries 1 to 3: button 4
    // gives 1, button 5 gives 2 and button 6 gives 3.
    const size_t which = RadioButton[5]->isChecked() ? 2 : RadioButton[6]->isChecked() ? 3 : 1;
    if (!CheckBox[2]->isChecked())
        t.dest[which] = s.dest[which];
    // A locked side keeps its device even when box 3 is not ticked, so selecting another row
    // cannot change it.
    if (!CheckBox[3]->isChecked() && !CheckBox[11]->isChecked())
        t.reportdev = s.reportdev;
    if (!CheckBox[4]->isChecked() && !CheckBox[12]->isChecked())
        t.reportword = s.reportword;
    // Button 2 takes the last time, button 3 the end time, and otherwise the start time is used.
    const double stamp = RadioButton[2]->isChecked()   ? s.lasttime
                         : RadioButton[3]->isChecked() ? s.endtime
                                                       : s.starttime;
    if (!CheckBox[5]->isChecked())
        m_work.fromtime = stamp;
    if (!CheckBox[6]->isChecked())
        m_work.totime = m_hooks.now ? m_hooks.now() : 0;
    if (!CheckBox[7]->isChecked())
        t.code = s.code;
    if (!CheckBox[8]->isChecked())
        t.code2 = s.code2;
    // The zone is the high byte of the station: 0x0C05 gives zone 12.
    if (!CheckBox[10]->isChecked())
        m_work.zone = static_cast<uint8_t>(s.sendstation >> 8);
    showfilter();
}

// Draws m_work into the controls. The previous suppression state is put back at the end rather
// than cleared, since showEvent calls this while its own suppression is still needed.
void THistFilter::showfilter() {
    const bool suppress = m_suppress;
    m_suppress = true;
    histfilterrecord& w = m_work;
    const uint8_t flags[] = {0,        w.dest1on,    w.recdeston,    w.senderon, w.receiveron,
                             w.fromon, w.toon,       w.valueon,      w.wordon,   w.erroronly,
                             w.zoneon, w.senderlock, w.receiverlock, w.nibbleon};
    // Each change fires toggled, so the pairing in exclusive applies here too: if the record has
    // both dest1on and senderon set, box 3 comes later and clears box 1.
    for (int box = 1; box <= 13; ++box)
        CheckBox[box]->setChecked(flags[box] != 0);
    RadioButton[7]->setChecked(w.allmusthit != 0);
    RadioButton[8]->setChecked(w.allmusthit == 0);
    // A stored value above 2 would reach into the next group: 3 would check RadioButton[4], which
    // belongs to the destination choice.
    if (w.timeselect > 2)
        w.timeselect = 0;
    RadioButton[1 + w.timeselect]->setChecked(true);
    // Must come before the edits are filled, because destselect also indexes the dest array there.
    if (w.destselect > 2)
        w.destselect = 0;
    RadioButton[4 + w.destselect]->setChecked(true);
    const transport& t = w.templ;
    Edit[1]->setText(hexText(t.dest[0]));
    Edit[2]->setText(hexText(t.dest[1u + w.destselect]));
    Edit[3]->setText(hexText(t.code, 4));
    Edit[4]->setText(hexText(t.code2, 4));
    Edit[5]->setText(QString::number(w.zone));
    // One 16-bit value is split over two decimal fields: 0x0305 shows as 3 and 5. takefilter joins
    // them again.
    Edit[6]->setText(QString::number(t.reportdev >> 8));
    Edit[7]->setText(QString::number(t.reportdev & 0xFF));
    Edit[8]->setText(QString::number(t.reportword >> 8));
    Edit[9]->setText(QString::number(t.reportword & 0xFF));
    Edit[10]->setText(QString::number(t.reportbytes[0]));
    DateTimePicker1->setTime(timeOf(w.fromtime));
    DateTimePicker2->setDate(dateOf(w.fromtime));
    DateTimePicker3->setTime(timeOf(w.totime));
    DateTimePicker4->setDate(dateOf(w.totime));
    // A filter never confirmed holds no count yet; the dialog offers the usual one.
    ComboBox1->setEditText(QString::number(t.ownoffset == 0 ? defaultLastCount : t.ownoffset));
    // The active flag follows the box in the main window, not the stored record.
    w.active = m_hooks.filterBox && m_hooks.filterBox->isChecked() ? 1 : 0;
    keeplocks(true);
    m_suppress = suppress;
}

// Reverse of showfilter: reads the controls into m_work, hands the record to the filter, saves it
// and reads it back.
void THistFilter::takefilter() {
    histfilterrecord& w = m_work;
    uint8_t* flags[] = {nullptr,   &w.dest1on,    &w.recdeston,    &w.senderon, &w.receiveron,
                        &w.fromon, &w.toon,       &w.valueon,      &w.wordon,   &w.erroronly,
                        &w.zoneon, &w.senderlock, &w.receiverlock, &w.nibbleon};
    for (int box = 1; box <= 13; ++box)
        *flags[box] = CheckBox[box]->isChecked() ? 1 : 0;
    w.allmusthit = RadioButton[7]->isChecked() ? 1 : 0;
    w.timeselect = RadioButton[2]->isChecked() ? 1 : RadioButton[3]->isChecked() ? 2 : 0;
    w.destselect = RadioButton[5]->isChecked() ? 1 : RadioButton[6]->isChecked() ? 2 : 0;
    transport& t = w.templ;
    t.dest[0] = static_cast<uint32_t>(TZV20Fkts::hextoint(Edit[1]->text()));
    // Uses the destselect set just above, so the order matters. The two dest entries not chosen
    // keep their values from the snapshot.
    t.dest[1u + w.destselect] = static_cast<uint32_t>(TZV20Fkts::hextoint(Edit[2]->text()));
    t.code = static_cast<uint32_t>(TZV20Fkts::hextoint(Edit[3]->text()));
    t.code2 = static_cast<uint16_t>(TZV20Fkts::hextoint(Edit[4]->text()));
    w.zone = static_cast<uint8_t>(decimal(Edit[5]));
    // The first field goes into the high byte and the second is masked to the low byte: 3 and 5
    // give 0x0305, or 773. The mask keeps a large second value from spilling into the high byte.
    t.reportdev = static_cast<uint16_t>((decimal(Edit[6]) << 8) | (decimal(Edit[7]) & 0xFF));
    t.reportword = static_cast<uint16_t>((decimal(Edit[8]) << 8) | (decimal(Edit[9]) & 0xFF));
    w.fromtime = combine(DateTimePicker2->date(), DateTimePicker1->time());
    w.totime = combine(DateTimePicker4->date(), DateTimePicker3->time());
    // The combo box is editable, so its text may be no number; then the count falls back to 50000.
    bool ok = false;
    const int32_t n = ComboBox1->currentText().trimmed().toInt(&ok);
    t.ownoffset = static_cast<uint32_t>(ok ? n : defaultLastCount);
    const uint8_t nibble = static_cast<uint8_t>(decimal(Edit[10]));
    // The upper limit is 15, the largest value of four bits: an entry of 20 is stored as 15.
    t.reportbytes[0] = std::min<uint8_t>(nibble, 15);
    keeplocks(true);
    const bool differs = m_filter.setrecord(w);
    // The save stamps its time into the record, so a saved filter always counts as changed.
    if (m_filter.savefilter() == ZvResult::Done || differs)
        m_filter.setchanged(true);
    // Read back after the save so that the working copy includes what the filter changed in its
    // record, such as the time stamp.
    m_work = m_filter.snapshot();
}

// Takes and saves the filter first, because ticking the main window's box makes it load the filter
// again. If the box is already ticked, setting it would send no signal, so the timer is started
// directly.
void THistFilter::Button1Click() {
    takefilter();
    if (m_hooks.filterBox && m_hooks.filterBox->isChecked()) {
        if (m_hooks.startFilterTimer)
            m_hooks.startFilterTimer();
    } else if (m_hooks.filterBox) {
        m_hooks.filterBox->setChecked(true);
    }
    accept();
}

// Clears the criteria but leaves out boxes 11 and 12: these are the locks, and changing them asks
// for a password.
void THistFilter::Button3Click() {
    for (int box : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13})
        CheckBox[box]->setChecked(false);
}

// Enter confirms from within the dialog just as the OK button does; the event is not passed on to
// QDialog.
void THistFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Remembers the two lock boxes or puts them back. Signals are blocked while restoring, since a
// toggled signal would enter lockClicked again and ask for the password a second time.
void THistFilter::keeplocks(bool save) {
    if (save) {
        m_keptLocks[0] = CheckBox[11]->isChecked();
        m_keptLocks[1] = CheckBox[12]->isChecked();
        return;
    }
    const QSignalBlocker a(CheckBox[11]);
    const QSignalBlocker b(CheckBox[12]);
    CheckBox[11]->setChecked(m_keptLocks[0]);
    CheckBox[12]->setChecked(m_keptLocks[1]);
}

// By the time this runs the box already shows its new state, while m_keptLocks still holds the old
// one. A cancelled or wrong password restores the old state. A hidden dialog does not ask, so a
// stored lock can be applied by code.
void THistFilter::lockClicked() {
    if (isVisible()) {
        const std::optional<QString> typed =
            m_hooks.askPassword ? m_hooks.askPassword() : std::nullopt;
        if (!typed || !m_filter.unlocks(*typed))
            keeplocks(false);
    }
    applylocks();
    keeplocks(true);
}

// A lock disables the box and edits of its side. It also forces the main window's filter box on
// and greys it, so the locked filter cannot be switched off there; the box is enabled again when
// both locks are off.
void THistFilter::applylocks() {
    const bool sender = CheckBox[11]->isChecked();
    const bool receiver = CheckBox[12]->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(CheckBox[1]), static_cast<QWidget*>(CheckBox[3]),
                       static_cast<QWidget*>(Edit[1]), static_cast<QWidget*>(Edit[6]),
                       static_cast<QWidget*>(Edit[7])})
        w->setEnabled(!sender);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox[2]), static_cast<QWidget*>(CheckBox[4]),
                       static_cast<QWidget*>(Edit[2]), static_cast<QWidget*>(Edit[8]),
                       static_cast<QWidget*>(Edit[9])})
        w->setEnabled(!receiver);
    if (!m_hooks.filterBox)
        return;
    if (sender || receiver)
        m_hooks.filterBox->setChecked(true);
    m_hooks.filterBox->setEnabled(!sender && !receiver);
}

// Call after the filter has been loaded. applylocks is called explicitly because lock boxes that
// already have the right state send no toggled signal.
void THistFilter::applystored() {
    m_work = m_filter.snapshot();
    showfilter();
    applylocks();
}

void THistFilter::autotick(int box) {
    if (!m_suppress)
        CheckBox[box]->setChecked(true);
}

// Pairs box 1 with 3 and box 2 with 4. An unticked box returns at once, which also ends the chain
// when clearing the partner sends its own signal.
void THistFilter::exclusive(int box) {
    if (!CheckBox[box]->isChecked())
        return;
    const int partner = box == 1 ? 3 : box == 3 ? 1 : box == 2 ? 4 : 2;
    CheckBox[partner]->setChecked(false);
}
