/*
 * Builds four pages of form fields, for the cc, the zone, the station and the diverter, and fills
 * them from the records of the device tree. The build methods run once, from the constructor, and
 * register the fields in m_panel under string names; the show methods reach them by the same
 * names, so a name has to agree in both places. Combos are set by position, so the order of
 * entries given at build time has to fit the index worked out at show time. showdevice keeps a
 * copy of its record, from which showmotor refills the motor fields whenever another motor is
 * picked.
 */
#include "apps/setuped/ui/recordpages.h"

#include "apps/setuped/recorddisplay.h"
#include "shared/model/deviceid.h"
#include "shared/services/textids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace rd = recorddisplay;
using namespace Qt::StringLiterals;

namespace {

// Where this entry is joined to a range decides the positions of the whole list. In front, as for
// masterccrs, it takes position 0 and the texts start at 1; at the end, as for feuerrx, the two
// texts take 0 and 1 and it becomes 2. Moving it means changing the numbers in the matching
// listentry call too.
const Entries none{{txt::listNone, {}}};
const Entries unknown{{txt::listUnknown, {}}};

// A to H take positions 0 to 7 and "---" takes 8, hence the 7 and 8 passed to listentry for the
// fields that use this list.
Entries inputs() { return fixedentries({"A", "B", "C", "D", "E", "F", "G", "H", "---"}); }
// The last number is included, so position and number are the same: numbers(6, "---") gives 0 to 6
// at positions 0 to 6 and "---" at 7. With nullptr as the tail the list ends at the last number.
Entries numbers(int last, const char* tail) {
    Entries entries;
    for (int n = 0; n <= last; ++n)
        entries.push_back({-1, QString::number(n)});
    if (tail)
        entries.push_back({-1, QString::fromLatin1(tail)});
    return entries;
}
// Starts a device combo empty, because its entries depend on the tree and on the cc of the record
// shown. The show methods supply them through setlist, so a combo built with this has to be given
// a list there.
Entries devices() { return {}; }
Caption text(int number, const char* suffix = "") { return {number, QString::fromLatin1(suffix)}; }
// The number -1 marks a caption that brings its own words instead of a text number; the entries
// made in numbers() use the same convention.
Caption fixed(const char* caption) { return {-1, QString::fromLatin1(caption)}; }

// Constructing the layout with the widget installs it there, and a Qt widget holds only one
// layout, so call this once per widget and not on one that already has a layout.
QFormLayout* formon(QWidget* widget) {
    auto* form = new QFormLayout(widget);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The tab widget becomes the parent of the page in addTab. The caption goes to the panel as well,
// keyed by the page, because a tab's text belongs to the tab widget and not to the page itself.
QWidget* tab(QTabWidget* tabs, FieldPanel& panel, const Caption& caption) {
    auto* page = new QWidget;
    tabs->addTab(page, panel.text(caption));
    panel.tabcaption(page, caption);
    return page;
}

QGroupBox* group(QWidget* parent, QBoxLayout* layout, FieldPanel& panel, const Caption& caption) {
    auto* box = new QGroupBox(parent);
    panel.caption(box, caption);
    layout->addWidget(box);
    return box;
}

// Eight boxes A to H showing the bits of one field.
void bitboxes(FieldPanel& panel, QFormLayout* form, const QString& name, const Caption& label) {
    auto* row = new QWidget;
    auto* boxes = new QHBoxLayout(row);
    boxes->setContentsMargins(0, 0, 0, 0);
    // The bit number ends the field name and picks the letter: bit 0 is A, bit 7 is H. For saugrs
    // this creates saugrs0 to saugrs7, the names showdevice uses, so a stored value of 5 ticks A
    // and C.
    for (int bit = 0; bit < 8; ++bit) {
        QCheckBox* box =
            panel.check(row, name + QString::number(bit), {-1, QString(QChar(u'A' + bit))});
        boxes->addWidget(box);
    }
    // The title is a label of its own, not a string handed to addRow, so that the panel has a
    // widget to put the caption on.
    auto* title = new QLabel;
    form->addRow(title, row);
    panel.caption(title, label);
}

} // namespace

// The pages start without a parent, so they can be placed in a window later. settexts comes after
// the four build calls because the captions and lists it deals with are registered by them; a
// field added after it would miss this pass.
RecordPages::RecordPages(const TLanguage& language, const DeviceTree& tree)
    : m_panel(language), m_tree(tree), m_cc(new QWidget), m_zone(new QWidget),
      m_station(new QWidget), m_diverter(new QWidget) {
    buildcc();
    buildzone();
    buildstation();
    builddiverter();
    m_panel.settexts();
}

void RecordPages::buildcc() {
    auto* layout = new QVBoxLayout(m_cc);
    QFormLayout* lang = formon(group(m_cc, layout, m_panel, text(txt::languageLabel)));
    m_panel.combo(lang, u"menulang"_s, text(txt::menuLanguage), textrange(620, 622) + unknown);
    m_panel.combo(lang, u"statlang"_s, text(txt::stationLanguage), textrange(620, 628) + unknown);
    // The trailing underscore is needed: Qt defines signals as a macro, so the plain word can't
    // serve as a variable name here.
    QFormLayout* signals_ = formon(group(m_cc, layout, m_panel, text(txt::signalsGroup)));
    m_panel.combo(signals_, u"feuerrs"_s, text(txt::fireInput), inputs());
    m_panel.combo(signals_, u"feuerrx"_s, text(txt::fireAction), textrange(650, 651) + none);
    m_panel.combo(signals_, u"alarmrs"_s, text(txt::alarmInput), inputs());
    m_panel.combo(signals_, u"alarmrx"_s, text(txt::alarmAction), textrange(650, 651) + none);
    m_panel.combo(signals_, u"relaisdev"_s, text(txt::remoteRelayDevice), devices());
    m_panel.combo(signals_, u"relaisaks"_s, text(txt::remoteRelayOutput), numbers(6, "---"));
    QFormLayout* digits = formon(group(m_cc, layout, m_panel, text(txt::digits)));
    // Position 0 reads "1", so position and displayed digit differ by one. showcc therefore uses
    // digitsentry for this field and not the plain listentry.
    m_panel.combo(digits, u"digits"_s, text(txt::digits),
                  fixedentries({"1", "2", "3", "4", "5", "6", "???"}));
    QGroupBox* printerbox = group(m_cc, layout, m_panel, text(txt::printer));
    QFormLayout* printer = formon(printerbox);
    auto* pairs = new QWidget;
    auto* row = new QHBoxLayout(pairs);
    row->setContentsMargins(0, 0, 0, 0);
    QCheckBox* shortprot = m_panel.check(pairs, u"prtprotshort"_s, text(txt::protocolShort));
    QCheckBox* longprot = m_panel.check(pairs, u"prtprot"_s, text(txt::protocolLong));
    QCheckBox* endless = m_panel.check(pairs, u"prtendlos"_s, text(txt::paperContinuous));
    QCheckBox* sheet = m_panel.check(pairs, u"prtendlossheet"_s, text(txt::paperSheet));
    for (QCheckBox* box : {shortprot, longprot, endless, sheet})
        row->addWidget(box);
    printer->addRow(pairs);
    // The boxes of a pair always show opposite states.
    const auto opposite = [](QCheckBox* a, QCheckBox* b) {
        // The two connections don't chase each other forever: toggled is emitted only when the
        // state really changes. Ticking a clears b, b's signal asks a to be ticked, a already is,
        // and the chain ends there.
        QObject::connect(a, &QCheckBox::toggled, b, [b](bool on) { b->setChecked(!on); });
        QObject::connect(b, &QCheckBox::toggled, a, [a](bool on) { a->setChecked(!on); });
    };
    opposite(longprot, shortprot);
    opposite(endless, sheet);
    m_panel.edit(printer, u"prtzeilen"_s, text(txt::printerLines));
    QFormLayout* others = formon(group(m_cc, layout, m_panel, text(txt::others)));
    m_panel.combo(others, u"emptymode"_s, text(txt::emptyCarrierMode), textrange(652, 653) + none);
    m_panel.combo(others, u"masterccrs"_s, text(txt::ccMode), none + textrange(654, 657));
    m_panel.combo(others, u"powermax"_s, text(txt::powerForMotors),
                  fixedentries({"---", "1", "2", "3"}));
    others->addRow(m_panel.check(m_cc, u"historyon"_s, text(txt::historyOn)));
    others->addRow(m_panel.check(m_cc, u"canlong"_s, text(txt::canLongframe)));
    m_panel.combo(others, u"statbycc"_s, text(txt::stationManagedByCc), devices());
    layout->addStretch();
}

void RecordPages::buildzone() {
    auto* layout = new QHBoxLayout(m_zone);
    auto* left = new QWidget;
    QFormLayout* form = formon(left);
    layout->addWidget(left);
    m_panel.combo(form, u"rootdev"_s, text(txt::rootDevice), devices());
    // The order matters: the label of each edit is the text number segmentNumber plus its place in
    // this array, so segnr gets segmentNumber itself and rauszeit segmentNumber + 6. Inserting or
    // swapping a name shifts the labels unless the text numbers are changed to match.
    const std::array<const char*, 7> numbered{"segnr",    "lumpdest", "glumpdest", "fixdest1",
                                              "fixdest2", "suchzeit", "rauszeit"};
    for (size_t n = 0; n < numbered.size(); ++n)
        m_panel.edit(form, QString::fromLatin1(numbered[n]),
                     text(txt::segmentNumber + static_cast<int>(n)));
    m_panel.combo(form, u"fahrroutine"_s, text(txt::runMode), textrange(660, 663) + none);
    form->addRow(m_panel.check(left, u"Aerror"_s, text(txt::aErrorStopsSystem)));
    form->addRow(m_panel.check(left, u"Berror"_s, text(txt::bErrorEnabled)));
    form->addRow(m_panel.check(left, u"Perror"_s, text(txt::pollerSensitive)));
    form->addRow(m_panel.check(left, u"itmalarm"_s, text(txt::itmAlarm)));
    auto* multi = new QGroupBox(left);
    m_panel.caption(multi, text(txt::multiCarry));
    QFormLayout* mc = formon(multi);
    m_panel.edit(mc, u"MCanz"_s, text(txt::carriers));
    m_panel.edit(mc, u"MCzeit"_s, text(txt::multiCarryDistance));
    m_panel.edit(mc, u"MCmax"_s, text(txt::carrierMax));
    mc->addRow(m_panel.check(multi, u"MCoverbook"_s, text(txt::overbook)));
    form->addRow(multi);

    auto* blowers = new QTabWidget;
    blowers->setObjectName(u"blowerpages"_s);
    layout->addWidget(blowers);
    for (int which = 0; which < rd::blowerCount; ++which)
        buildblower(blowers, which);
    // The page only shows the zone: its fields stay greyed, but the blower tabs still switch, so
    // that the second blower can be looked at.
    left->setEnabled(false);
    for (int which = 0; which < rd::blowerCount; ++which)
        blowers->widget(which)->setEnabled(false);
}

// Both blower sub-pages have the same fields; the second one's names end in "1", as its keys do.
void RecordPages::buildblower(QTabWidget* blowers, int which) {
    const QString key = which == 0 ? QString() : u"1"_s;
    const auto name = [&key](const char* field) { return QString::fromLatin1(field) + key; };
    // The tab counts from 1 while which counts from 0, so the fields whose names end in "1" sit on
    // the tab numbered 2.
    QFormLayout* b = formon(tab(blowers, m_panel, {395, u" "_s + QString::number(which + 1)}));
    m_panel.combo(b, name("blowertyp"), text(txt::blowerType), textrange(665, 670) + none);
    // Editable because showblower may have to display a device text that is not one of the list's
    // entries, which a fixed list could not show.
    m_panel.combo(b, name("blowerdev"), text(txt::blowerDevice), devices())->setEditable(true);
    m_panel.combo(b, name("blowerGU"), text(txt::gu), inputs());
    m_panel.combo(b, name("blowerMZ"), text(txt::mz), numbers(9, "---"));
    m_panel.combo(b, name("blowermotnr"), text(txt::motorPort), textrange(675, 677) + none);
    m_panel.edit(b, name("blowerauszeit"), text(txt::offTime));
    m_panel.edit(b, name("blowernachlzeit"), text(txt::afterTime));
    m_panel.edit(b, name("speed"), text(txt::spFactor));
    m_panel.edit(b, name("frequenz"), text(txt::freqHighSpeed));
    auto* caps = new QWidget;
    auto* caprow = new QHBoxLayout(caps);
    caprow->setContentsMargins(0, 0, 0, 0);
    // The place in this array is the bit number in the record's cap byte, so the order is fixed by
    // the stored data. The bit is appended after the blower's key: the first blower has blowercap0
    // to blowercap4, the second blowercap10 to blowercap14, and the two sets don't collide.
    const std::array<const char*, 5> capnames{" S ", " B ", "GB ", "LU", "ADiv"};
    for (size_t bit = 0; bit < capnames.size(); ++bit)
        caprow->addWidget(
            m_panel.check(caps, name("blowercap") + QString::number(bit), fixed(capnames[bit])));
    auto* captitle = new QLabel;
    m_panel.caption(captitle, text(txt::blowerCapabilities));
    b->addRow(captitle, caps);
    m_panel.combo(b, name("phasenwd"), text(txt::threePhaseInput), inputs());
}

void RecordPages::buildstation() {
    auto* layout = new QVBoxLayout(m_station);
    auto* head = new QWidget;
    QFormLayout* form = formon(head);
    layout->addWidget(head);
    // The fields for the device before, the direction and the distance are also kept as members,
    // here and on the diverter page. showdevice does not fill them, so showing a record leaves
    // their contents as they were.
    m_stationbefore = m_panel.edit(form, u"devicebefore"_s, text(txt::deviceBefore));
    m_stationdir =
        m_panel.combo(form, u"dir"_s, text(txt::directionAtDeviceBefore), numbers(15, "----"));
    m_stationdir->setEditable(true);
    m_stationdist = m_panel.edit(form, u"dist"_s, text(txt::distance));
    m_panel.combo(form, u"oben"_s, text(txt::orientToBlower), textrange(680, 681) + none);
    m_panel.combo(form, u"traffic"_s, text(txt::traffic), none + textrange(682, 684) + unknown);
    m_panel.combo(form, u"userstate"_s, text(txt::userState), textrange(685, 690) + none);

    auto* pages = new QTabWidget;
    pages->setObjectName(u"stationpages"_s);
    layout->addWidget(pages, 1);
    auto* send = tab(pages, m_panel, text(txt::sendOptions));
    auto* sendlayout = new QVBoxLayout(send);
    // Named with an underscore for the same reason as signals_ in buildcc: slots is a Qt macro.
    auto* slots_ = new QTabWidget;
    sendlayout->addWidget(slots_);
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k);
        QFormLayout* slot = formon(tab(slots_, m_panel, {523, u" "_s + n}));
        m_panel.combo(slot, u"sendcmd"_s + n, text(txt::sendCommand), textrange(691, 707) + none);
        m_panel.combo(slot, u"dial"_s + n, text(txt::dialMode), textrange(710, 717) + unknown);
    }
    auto* sendrest = new QWidget;
    QFormLayout* sendform = formon(sendrest);
    sendlayout->addWidget(sendrest);
    // The two texts appear twice, told apart by the suffix: positions 1 and 2 are 720 and 721 with
    // " 0", positions 3 and 4 the same texts with " 1". "None" is 0 and "unknown" is 5;
    // sendrfidentry has to deliver positions in this order.
    m_panel.combo(sendform, u"sendrfid"_s, text(txt::sendRfidMode),
                  none + Entries{{720, u" 0"_s}, {721, u" 0"_s}, {720, u" 1"_s}, {721, u" 1"_s}} +
                      unknown);
    auto* keys = new QGroupBox(sendrest);
    m_panel.caption(keys, text(txt::quickDial));
    QFormLayout* keyform = formon(keys);
    for (int k = 0; k < 10; ++k)
        m_panel.edit(keyform, u"kurzwahl"_s + QString::number(k),
                     {528, u" "_s + QString::number(k)});
    m_panel.combo(keyform, u"defkurzwahl"_s, text(txt::defaultKey), numbers(9, "----"));
    sendform->addRow(keys);

    QFormLayout* receive = formon(tab(pages, m_panel, text(txt::receiveOptions)));
    for (int k = 0; k < 3; ++k)
        m_panel.edit(receive, u"RSBdelay"_s + QString::number(k),
                     text(txt::brakeDelaySlots, k == 0 ? "" : " "));
    m_panel.combo(receive, u"brakedev"_s, text(txt::brakeDevice), devices());
    for (int k = 0; k < 3; ++k)
        m_panel.combo(receive, u"brakeswitch"_s + QString::number(k),
                      text(txt::brakeSwitchSlots, k == 0 ? "" : " "), inputs());
    m_panel.combo(receive, u"umlgrund"_s, text(txt::redirectionIf),
                  none + textrange(725, 728) + unknown);
    m_panel.edit(receive, u"umldest"_s, text(txt::redirectionDestination));
    m_panel.combo(receive, u"aks"_s, text(txt::arrivalSignal),
                  none + textrange(730, 732) + unknown);
    m_panel.combo(receive, u"kv"_s, text(txt::fullBasketAlert), textrange(735, 737) + unknown);
    m_panel.combo(receive, u"recrfid"_s, text(txt::receiveRfidMode),
                  none + textrange(720, 721) + unknown);

    QFormLayout* secure = formon(tab(pages, m_panel, text(txt::secure)));
    for (int k = 0; k < 3; ++k)
        m_panel.combo(secure, u"sendsecmode"_s + QString::number(k),
                      text(txt::sendModeSlots, k == 0 ? "" : " "),
                      none + textrange(740, 743) + unknown);
    for (int k = 0; k < 3; ++k)
        m_panel.combo(secure, u"sendsecakt"_s + QString::number(k),
                      text(txt::sendActionSlots, k == 0 ? "" : " "),
                      none + textrange(755, 756) + unknown);
    m_panel.combo(secure, u"recsecmode"_s, text(txt::receiveMode),
                  none + textrange(745, 750) + unknown);
    m_panel.combo(secure, u"recsecakt"_s, text(txt::receiveAction),
                  none + textrange(755, 756) + unknown);
    m_panel.edit(secure, u"gruppe"_s, text(txt::group));
    m_panel.edit(secure, u"returntime"_s, text(txt::returnTime));

    auto* other = tab(pages, m_panel, text(txt::otherOptions));
    auto* otherlayout = new QHBoxLayout(other);
    auto* otherleft = new QWidget;
    otherlayout->addWidget(otherleft);
    QFormLayout* options = formon(otherleft);
    // These two speed lists have no closing entry for other values, which is why showdevice passes
    // -1, a position outside the list, as the last argument of listentry.
    m_panel.combo(options, u"sendfast"_s, text(txt::sendSpeed), fixedentries({"-", "+"}));
    m_panel.combo(options, u"recfast"_s, text(txt::receiveSpeed), fixedentries({"-", "+"}));
    m_panel.edit(options, u"sprio"_s, text(txt::sendPriority));
    m_panel.edit(options, u"rprio"_s, text(txt::receivePriority));
    // The priority time has no field in the device record: its two pickers show nothing and
    // take no input.
    auto* priority = new QWidget;
    priority->setObjectName(u"prioritytime"_s);
    auto* pickers = new QHBoxLayout(priority);
    pickers->setContentsMargins(0, 0, 0, 0);
    for (int n = 0; n < 2; ++n) {
        auto* picker = new QTimeEdit;
        picker->setDisplayFormat(u"hh:mm"_s);
        picker->setEnabled(false);
        pickers->addWidget(picker);
    }
    auto* prioritytitle = new QLabel;
    m_panel.caption(prioritytitle, text(txt::priorityTime));
    options->addRow(prioritytitle, priority);
    m_panel.edit(options, u"tbhsoll"_s, text(txt::emptyCarrier));
    m_panel.combo(options, u"emptydev"_s, text(txt::emptyAccount), devices());
    m_panel.edit(options, u"ventilation"_s, text(txt::ventilation));
    m_panel.combo(options, u"wendedev"_s, text(txt::turnDevice),
                  fixedentries({"RSA", "RSB", "RSC", "RSD", "RSE", "RSF", "RSG", "RSH", "---"}));
    bitboxes(m_panel, options, u"saugrs"_s, text(txt::sensorDirection, " S:"));
    bitboxes(m_panel, options, u"blasrs"_s, text(txt::sensorDirection, " B:"));
    m_panel.combo(options, u"errorstrat"_s, text(txt::errorStrategy),
                  fixedentries({"ABC", "A-C", "???"}));
    m_panel.edit(options, u"NT"_s, text(txt::powerSupply));
    auto* motorbox = new QGroupBox(other);
    m_panel.caption(motorbox, text(txt::motorParameter));
    otherlayout->addWidget(motorbox);
    QFormLayout* motor = formon(motorbox);
    // This combo shows no value of the record. It selects which of the eight motpar rows the four
    // edits below display, so its position is used directly as an array index and the entries have
    // to stay in the order 0 to 7.
    m_motor = m_panel.combo(
        motor, u"motor"_s, fixed(""),
        fixedentries({"Mot 0", "Mot 1", "Mot 2", "Mot 3", "Mot 4", "Mot 5", "Mot 6", "Mot 7"}));
    m_motor->setCurrentIndex(0);
    m_panel.edit(motor, u"mottype"_s, text(txt::motorType));
    m_panel.edit(motor, u"motfast"_s, text(txt::motorFast, " %"));
    m_panel.edit(motor, u"motdelay"_s, text(txt::motorDelay, " ds"));
    m_panel.edit(motor, u"motslow"_s, text(txt::motorSlow, " %"));
    // Connected only after the four motor edits exist, since showmotor writes to them by name;
    // setCurrentIndex(0) above therefore can't trigger it too early. The lambda holds a bare this
    // and the connection lasts as long as the combo, so this object has to stay alive, at the same
    // address, while the combo can still change.
    QObject::connect(m_motor, &QComboBox::currentIndexChanged, m_motor, [this] { showmotor(); });

    auto* buffer = tab(pages, m_panel, fixed("Buffer K70/K80"));
    QFormLayout* bufferform = formon(buffer);
    auto* equiped = new QWidget;
    auto* equipedrow = new QHBoxLayout(equiped);
    equipedrow->setContentsMargins(0, 0, 0, 0);
    // Each pair ties a bit of the equiped byte to its caption. Bits 4 and 7 have no box, and the
    // caption " 0 " occurs twice, for bits 0 and 5, so the field name has to come from the bit and
    // not from the place in the array. showdevice goes through the same six bits.
    const std::array<std::pair<int, const char*>, 6> bits{
        {{0, " 0 "}, {1, "1a"}, {2, "1b"}, {3, " 2 "}, {5, " 0 "}, {6, " 1 "}}};
    for (const auto& [bit, caption] : bits)
        equipedrow->addWidget(
            m_panel.check(equiped, u"equiped"_s + QString::number(bit), fixed(caption)));
    auto* equipedtitle = new QLabel;
    m_panel.caption(equipedtitle, text(txt::equipped));
    bufferform->addRow(equipedtitle, equiped);
    m_panel.edit(bufferform, u"slots"_s, text(txt::slotsOfBuffer));

    QFormLayout* transfer = formon(tab(pages, m_panel, text(txt::transfer)));
    m_panel.edit(transfer, u"neighborzone"_s, text(txt::neighborZone));
    m_panel.edit(transfer, u"neighbordev"_s, text(txt::neighborDevice));
}

// Station and diverter fields live in one panel, where a field is found by its name alone. Fields
// that both pages have therefore carry a leading "w" here, such as wNT beside NT. Unlike the
// station's, the direction list has no "----" entry and can't be typed into.
void RecordPages::builddiverter() {
    QFormLayout* form = formon(m_diverter);
    m_diverterbefore = m_panel.edit(form, u"wdevicebefore"_s, text(txt::deviceBefore));
    m_diverterdir =
        m_panel.combo(form, u"wdir"_s, text(txt::directionAtDeviceBefore), numbers(15, nullptr));
    m_diverterdist = m_panel.edit(form, u"wdist"_s, text(txt::distance));
    m_panel.combo(form, u"homepos"_s, text(txt::homePosition),
                  fixedentries({"0", "1", "2", "----"}));
    m_panel.edit(form, u"wNT"_s, text(txt::powerSupply));
    bitboxes(m_panel, form, u"wsaugrs"_s, text(txt::sensorDirection, " S:"));
    bitboxes(m_panel, form, u"wblasrs"_s, text(txt::sensorDirection, " B:"));
}

// The list is worked out from the tree on every call, so a device added or removed since the last
// record was shown is taken into account. mode is cast to the enum without a check, so callers
// have to pass the number of an existing DeviceListMode; value is the stored device to be
// selected.
void RecordPages::devicelist(const QString& name, uint8_t cc, int mode, uint8_t value) {
    const rd::DeviceList list =
        rd::devicelist(m_tree, cc, static_cast<rd::DeviceListMode>(mode), value);
    m_panel.setlist(name, list.entries, list.selected);
}

// The page is enabled while it is filled and greyed again at the end, so once a record has been
// shown its fields take no input.
void RecordPages::showcc(const zvCC& r) {
    m_cc->setEnabled(true);
    // The two numbers after the value describe the combo from buildcc: the last position with a
    // regular text and the position for anything else. menulang has texts 620 to 622 at positions
    // 0 to 2 and "unknown" at 3, hence 2 and 3. Extending a list in a build method means adjusting
    // its pair here.
    m_panel.setentry(u"menulang"_s, rd::listentry(r.menulang, 2, 3));
    m_panel.setentry(u"statlang"_s, rd::listentry(r.statlang, 8, 9));
    m_panel.setentry(u"digits"_s, rd::digitsentry(r.digits));
    m_panel.setentry(u"feuerrs"_s, rd::listentry(r.feuerrs, 7, 8));
    m_panel.setentry(u"feuerrx"_s, rd::listentry(r.feuerrx, 1, 2));
    m_panel.setentry(u"alarmrs"_s, rd::listentry(r.alarmrs, 7, 8));
    m_panel.setentry(u"alarmrx"_s, rd::listentry(r.alarmrx, 1, 2));
    devicelist(u"relaisdev"_s, r.cc, 1, r.relaisdev);
    m_panel.setentry(u"relaisaks"_s, rd::listentry(r.relaisaks, 6, 7));
    // Setting one box of a pair sets its partner.
    m_panel.setcheck(u"prtprot"_s, r.prtprot != 0);
    // Both boxes are set although they are linked. If both are still clear and prtprot is 0,
    // clearing the long box changes nothing and emits no signal, so only this call gets the short
    // box ticked. The paper pair below works the same way.
    m_panel.setcheck(u"prtprotshort"_s, r.prtprot == 0);
    m_panel.setcheck(u"prtendlos"_s, r.prtendlos != 0);
    m_panel.setcheck(u"prtendlossheet"_s, r.prtendlos == 0);
    m_panel.settext(u"prtzeilen"_s, QString::number(r.prtzeilen));
    m_panel.setentry(u"emptymode"_s, rd::listentry(r.emptymode, 1, 2));
    m_panel.setentry(u"masterccrs"_s, rd::listentry(r.masterccrs, 4, 0));
    m_panel.setentry(u"powermax"_s, rd::listentry(r.powermax, 3, 0));
    m_panel.setcheck(u"historyon"_s, r.historyon != 0);
    m_panel.setcheck(u"canlong"_s, r.canlong != 0);
    devicelist(u"statbycc"_s, r.cc, 1, r.statbycc);
    m_cc->setEnabled(false);
}

void RecordPages::showzone(const zvZone& r) {
    devicelist(u"rootdev"_s, r.cc, 0, r.rootdev);
    // Stored from 0 but shown from 1: a segnr of 0 appears as "1".
    m_panel.settext(u"segnr"_s, QString::number(r.segnr + 1));
    m_panel.settext(u"lumpdest"_s, rd::bcdtext(r.lumpdest));
    m_panel.settext(u"glumpdest"_s, rd::bcdtext(r.glumpdest));
    m_panel.settext(u"fixdest1"_s, rd::bcdtext(r.fixdest1));
    m_panel.settext(u"fixdest2"_s, rd::bcdtext(r.fixdest2));
    m_panel.settext(u"suchzeit"_s, QString::number(r.suchzeit));
    m_panel.settext(u"rauszeit"_s, QString::number(r.rauszeit));
    m_panel.setentry(u"fahrroutine"_s, rd::listentry(r.fahrroutine, 3, 4));
    m_panel.setcheck(u"Aerror"_s, r.Aerror != 0);
    // Inverted, unlike Aerror and Perror beside it: the box is ticked when the stored Berror is 0.
    // Code that writes this field back has to turn it round again.
    m_panel.setcheck(u"Berror"_s, r.Berror == 0);
    m_panel.setcheck(u"Perror"_s, r.Perror != 0);
    m_panel.settext(u"MCanz"_s, QString::number(r.MCanz));
    m_panel.settext(u"MCzeit"_s, QString::number(r.MCzeit));
    m_panel.settext(u"MCmax"_s, QString::number(r.MCmax));
    m_panel.setcheck(u"MCoverbook"_s, r.MCoverbook != 0);
    for (int which = 0; which < rd::blowerCount; ++which)
        showblower(r.cc, which, rd::blower(r, which));
}

// The field names are put together exactly as in buildblower, with nothing added for the first
// blower and "1" for the second, so the two methods have to be changed together.
void RecordPages::showblower(uint8_t cc, int which, const rd::Blower& b) {
    const QString key = which == 0 ? QString() : u"1"_s;
    const auto name = [&key](const char* field) { return QString::fromLatin1(field) + key; };
    // Limit and fallback are both 6: the six blower types fill positions 0 to 5, and a stored 6
    // already stands for the closing "none" entry.
    m_panel.setentry(name("blowertyp"), rd::listentry(b.typ, 6, 6));
    const rd::BlowerDevice device = rd::blowerdevice(m_tree, cc, b.dev);
    m_panel.setlist(name("blowerdev"), device.list.entries, device.list.selected);
    // Written after setlist, so that the text is what the combo finally displays; in the opposite
    // order the list's selection would be applied last. An empty text leaves the selected entry in
    // place.
    if (!device.text.isEmpty())
        m_panel.settext(name("blowerdev"), device.text);
    m_panel.setentry(name("blowerGU"), rd::listentry(b.GU, 7, 8));
    m_panel.setentry(name("blowerMZ"), rd::listentry(b.MZ, 9, 10));
    m_panel.setentry(name("blowermotnr"), rd::listentry(b.motnr, 2, 3));
    m_panel.settext(name("blowerauszeit"), QString::number(b.auszeit));
    // Stored in units of ten, so a nachlzeit of 3 is shown as "30". The auszeit above has no such
    // factor.
    m_panel.settext(name("blowernachlzeit"), QString::number(b.nachlzeit * 10));
    m_panel.settext(name("speed"), rd::tenthstext(b.speed));
    m_panel.settext(name("frequenz"), QString::number(b.frequenz));
    m_panel.setentry(name("phasenwd"), rd::listentry(b.phasenwd, 7, 8));
    // Bit 0 is the first capability box. A cap of 18 has bits 1 and 4 set and ticks " B " and
    // "ADiv"; bits above 4 are not displayed.
    for (int bit = 0; bit < 5; ++bit)
        m_panel.setcheck(name("blowercap") + QString::number(bit), (b.cap >> bit) & 1);
}

// One record fills the station page and the diverter page together, whichever of them is on view,
// so no check of the device type is needed here.
void RecordPages::showdevice(const zvdevice& r) {
    // A copy, because the motor combo can be changed long after this call, when the caller's
    // record may be gone. It has to be taken before showmotor runs below, or the motor fields
    // would show the previous device.
    m_device = r;
    m_panel.setentry(u"oben"_s, rd::listentry(r.oben, 1, 2));
    m_panel.setentry(u"traffic"_s, rd::listentry(r.traffic, 3, 4));
    m_panel.setentry(u"userstate"_s, rd::listentry(r.userstate, 5, 6));
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k);
        const auto i = static_cast<size_t>(k);
        m_panel.setentry(u"sendcmd"_s + n, rd::listentry(r.sendcmd[i], 16, 17));
        m_panel.setentry(u"dial"_s + n, rd::dialentry(r.dial[i]));
        m_panel.settext(u"RSBdelay"_s + n, QString::number(r.RSBdelay[i] * 10));
        m_panel.setentry(u"brakeswitch"_s + n, rd::listentry(r.brakeswitch[i], 7, 8));
        m_panel.setentry(u"sendsecmode"_s + n, rd::listentry(r.sendsecmode[i], 4, 5));
        m_panel.setentry(u"sendsecakt"_s + n, rd::listentry(r.sendsecakt[i], 2, 3));
    }
    m_panel.setentry(u"sendrfid"_s, rd::sendrfidentry(r.sendrfid));
    for (int k = 0; k < 10; ++k)
        m_panel.settext(u"kurzwahl"_s + QString::number(k),
                        rd::bcdtext(r.kurzwahl[static_cast<size_t>(k)]));
    m_panel.setentry(u"defkurzwahl"_s, rd::listentry(r.defkurzwahl, 9, 10));
    devicelist(u"brakedev"_s, r.cc, 0, r.brakedev);
    m_panel.setentry(u"umlgrund"_s, rd::umlgrundentry(r.umlgrund));
    m_panel.settext(u"umldest"_s, rd::bcdtext(r.umldest));
    m_panel.setentry(u"aks"_s, rd::aksentry(r.aks));
    m_panel.setentry(u"kv"_s, rd::listentry(r.kv, 2, 3));
    m_panel.setentry(u"recrfid"_s, rd::listentry(r.recrfid, 2, 3));
    m_panel.setentry(u"recsecmode"_s, rd::listentry(r.recsecmode, 6, 7));
    m_panel.setentry(u"recsecakt"_s, rd::listentry(r.recsecakt, 2, 3));
    m_panel.settext(u"gruppe"_s, QString::number(r.gruppe));
    // returntime is stored in tens, as RSBdelay is above: a stored 12 is shown as "120".
    m_panel.settext(u"returntime"_s, QString::number(r.returntime * 10));
    m_panel.setentry(u"sendfast"_s, rd::listentry(r.sendfast, 1, -1));
    m_panel.setentry(u"recfast"_s, rd::listentry(r.recfast, 1, -1));
    m_panel.settext(u"sprio"_s, QString::number(r.sprio));
    m_panel.settext(u"rprio"_s, QString::number(r.rprio));
    m_panel.settext(u"ventilation"_s, QString::number(r.ventilation));
    m_panel.setentry(u"wendedev"_s, rd::listentry(r.wendedev, 7, 8));
    // The same two bytes are shown on both pages, so each bit is written to the station's box and
    // to its "w" twin. Bit 0 goes to box A; a blasrs of 128 ticks only H.
    for (int bit = 0; bit < 8; ++bit) {
        const QString n = QString::number(bit);
        m_panel.setcheck(u"saugrs"_s + n, (r.saugrs >> bit) & 1);
        m_panel.setcheck(u"blasrs"_s + n, (r.blasrs >> bit) & 1);
        m_panel.setcheck(u"wsaugrs"_s + n, (r.saugrs >> bit) & 1);
        m_panel.setcheck(u"wblasrs"_s + n, (r.blasrs >> bit) & 1);
    }
    m_panel.settext(u"NT"_s, QString::number(r.NT));
    m_panel.settext(u"wNT"_s, QString::number(r.NT));
    m_panel.setentry(u"errorstrat"_s, rd::listentry(r.errorstrat, 1, 2));
    m_panel.settext(u"tbhsoll"_s, QString::number(r.tbhsoll));
    devicelist(u"emptydev"_s, r.cc, 1, r.emptydev);
    // Only the bits that have a box in buildstation are visited; keep this list in step with the
    // pairs there.
    for (int bit : {0, 1, 2, 3, 5, 6})
        m_panel.setcheck(u"equiped"_s + QString::number(bit), (r.equiped >> bit) & 1);
    m_panel.settext(u"slots"_s, QString::number(r.slots));
    m_panel.settext(u"neighborzone"_s, QString::number(r.neighborzone));
    m_panel.settext(u"neighbordev"_s, QString::number(r.neighbordev));
    m_panel.setentry(u"homepos"_s, rd::listentry(r.homepos, 2, 3));
    // Needed explicitly: showing another device doesn't move the motor combo, so its change signal
    // doesn't fire. The chosen motor stays selected from one device to the next, and only its
    // values are replaced.
    showmotor();
}

void RecordPages::showmotor() {
    const int m = m_motor->currentIndex();
    // A combo without a selection reports -1, which the cast below would turn into a huge index.
    // In that case the four edits keep what they last showed.
    if (m < 0 || m > 7)
        return;
    // The order within a motpar row differs from the order on the form: 0 is the delay, 1 the
    // type, 2 the slow and 3 the fast value.
    const auto& p = m_device.motpar[static_cast<size_t>(m)];
    m_panel.settext(u"mottype"_s, rd::motortype(p[1]));
    m_panel.settext(u"motdelay"_s, QString::number(p[0]));
    m_panel.settext(u"motslow"_s, QString::number(p[2]));
    m_panel.settext(u"motfast"_s, QString::number(p[3]));
}
