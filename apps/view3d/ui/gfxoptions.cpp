/*
 * Builds the options dialog in code and links its controls to a working copy of the view state,
 * which reaches the scene only through the hooks. Showing the dialog fetches the state twice over,
 * as m_saved for cancelling and m_working for editing, and then fills the controls. After that
 * each user change alters m_working and calls apply. Filling raises the same signals as a user's
 * change, so m_filling and m_activated keep those signals from being applied.
 */
#include "apps/view3d/ui/gfxoptions.h"

#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString& text(int n) { return TLanguage::instance().gettext(n); }

// The colour holds red in its lowest byte, then green, then blue: 0x0000FF gives red, which the
// style sheet gets as #ff0000.
QString colourSheet(uint32_t bcolor) {
    const QColor c(static_cast<int>(bcolor & 0xFF), static_cast<int>(bcolor >> 8 & 0xFF),
                   static_cast<int>(bcolor >> 16 & 0xFF));
    return QStringLiteral("background-color: %1").arg(c.name());
}

// Caption numbers in the order of CheckBoxes and flag().
constexpr int checkTexts[5] = {468, 469, 470, 359, 479};

} // namespace

GfxOptions::GfxOptions(Hooks hooks, QWidget* parent) : QDialog(parent), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("GfxOptions"));
    new PlacementKeeper(*this);
    auto* layout = new QVBoxLayout(this);

    auto* projection = new QGroupBox(this);
    projection->setObjectName(QStringLiteral("RadioGroup1"));
    auto* projectionLayout = new QHBoxLayout(projection);
    RadioButton1 = new QRadioButton(projection);
    RadioButton2 = new QRadioButton(projection);
    projectionLayout->addWidget(RadioButton1);
    projectionLayout->addWidget(RadioButton2);
    layout->addWidget(projection);

    auto* camera = new QGroupBox(this);
    camera->setObjectName(QStringLiteral("GroupBox1"));
    auto* cameraLayout = new QGridLayout(camera);
    for (int b = 0; b < 3; ++b) {
        m_labels[b] = new QLabel(camera);
        auto* bar = new QSlider(Qt::Horizontal, camera);
        // The range is set before the signal is connected: a new slider stands at 0, so a range
        // from 1 moves it, and that move must not reach trackBarChanged while there is no view
        // state yet.
        bar->setRange(b == 2 ? 0 : 1, 8000);
        TrackBars[static_cast<size_t>(b)] = bar;
        cameraLayout->addWidget(m_labels[b], b, 0);
        cameraLayout->addWidget(bar, b, 1);
        connect(bar, &QSlider::valueChanged, this, [this, b](int v) { trackBarChanged(b, v); });
    }
    auto* note1 = new QLabel(camera);
    note1->setObjectName(QStringLiteral("Label4"));
    auto* note2 = new QLabel(camera);
    note2->setObjectName(QStringLiteral("Label5"));
    cameraLayout->addWidget(note1, 3, 0, 1, 2);
    cameraLayout->addWidget(note2, 4, 0, 1, 2);
    layout->addWidget(camera);

    auto* defaultView = new QGroupBox(this);
    defaultView->setObjectName(QStringLiteral("GroupBox2"));
    auto* defaultLayout = new QHBoxLayout(defaultView);
    Button4 = new QPushButton(defaultView);
    defaultLayout->addWidget(Button4);
    layout->addWidget(defaultView);

    auto* display = new QGroupBox(this);
    display->setObjectName(QStringLiteral("GroupBox3"));
    auto* displayLayout = new QGridLayout(display);
    for (int c = 0; c < 5; ++c) {
        auto* box = new QCheckBox(display);
        CheckBoxes[static_cast<size_t>(c)] = box;
        displayLayout->addWidget(box, c, 0);
        // The clicked signal comes from the user and not from setChecked, so filling the boxes in
        // setControls does not flip any flag.
        connect(box, &QCheckBox::clicked, this, [this, c] { checkBoxPressed(c); });
    }
    Panel1 = new QPushButton(display);
    displayLayout->addWidget(Panel1, 0, 1);
    auto* stepLabel = new QLabel(display);
    stepLabel->setObjectName(QStringLiteral("Label7"));
    UpDown2 = new QSpinBox(display);
    // As with the bars, the range comes before the connection further down, so that its correction
    // of the value is not taken for an edit.
    UpDown2->setRange(viewlimits::minStep, viewlimits::maxStep);
    displayLayout->addWidget(stepLabel, 1, 1);
    displayLayout->addWidget(UpDown2, 1, 2);
    auto* focusLabel = new QLabel(display);
    focusLabel->setObjectName(QStringLiteral("Label8"));
    UpDown1 = new QSpinBox(display);
    UpDown1->setRange(viewlimits::minAutozoom, viewlimits::maxAutozoom);
    Edit1 = new QLineEdit(display);
    Edit1->setReadOnly(true);
    displayLayout->addWidget(focusLabel, 2, 1);
    displayLayout->addWidget(UpDown1, 2, 2);
    displayLayout->addWidget(Edit1, 3, 1, 1, 2);
    layout->addWidget(display);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button3 = new QPushButton(this);
    Button2 = new QPushButton(this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    // Both radio buttons use clicked for the same reason as the check boxes: setControls can check
    // one without applying anything.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        m_working.parallel = true;
        apply();
    });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        m_working.parallel = false;
        apply();
    });
    connect(Panel1, &QPushButton::clicked, this, [this] {
        uint32_t colour = m_working.bcolor;
        // A missing hook or a cancelled colour dialog leaves the working copy, the button and the
        // scene as they were.
        if (!m_hooks.chooseColour || !m_hooks.chooseColour(colour))
            return;
        m_working.bcolor = colour;
        Panel1->setStyleSheet(colourSheet(colour));
        apply();
    });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) {
        m_working.step = v;
        // The value is stored in any case, but while the controls are being filled the scene must
        // not be set again from a half-filled dialog.
        if (m_activated && !m_filling)
            apply();
    });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        m_working.autozoom = v;
        // The text follows the level even during filling, when nothing is applied.
        autozoomText();
        if (m_activated && !m_filling)
            apply();
    });
    connect(Button4, &QPushButton::clicked, this, [this] { m_hooks.saveDefaultView(); });
    // The flag passed on tells whether a camera bar was moved since the dialog was shown, and so
    // whether the default view is to be written too.
    connect(Button1, &QPushButton::clicked, this, [this] {
        m_hooks.saveOptions(m_defaultViewChanged);
        close();
    });
    // The whole block goes back at once, which also undoes changes that were already visible in
    // the scene.
    connect(Button2, &QPushButton::clicked, this, [this] {
        m_hooks.set(m_saved);
        close();
    });
    // Closing this way keeps what was applied to the scene, but neither saves it nor restores the
    // earlier state.
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
}

// Finds the unnamed-by-member groups and labels by object name, so each name here must match the
// one given in the constructor; the result of findChild is used without a test. The text of Edit1
// is not set here, because it depends on the current level.
void GfxOptions::setCaptions() {
    setWindowTitle(text(460));
    findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->setTitle(text(461));
    RadioButton1->setText(text(462));
    RadioButton2->setText(text(463));
    findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->setTitle(text(464));
    for (int b = 0; b < 3; ++b)
        m_labels[b]->setText(text(331 + b));
    findChild<QLabel*>(QStringLiteral("Label4"))->setText(text(465));
    findChild<QLabel*>(QStringLiteral("Label5"))->setText(text(466));
    findChild<QGroupBox*>(QStringLiteral("GroupBox2"))->setTitle(text(409));
    Button4->setText(text(74));
    findChild<QGroupBox*>(QStringLiteral("GroupBox3"))->setTitle(text(467));
    for (int c = 0; c < 5; ++c)
        CheckBoxes[static_cast<size_t>(c)]->setText(text(checkTexts[c]));
    Panel1->setText(text(471));
    findChild<QLabel*>(QStringLiteral("Label7"))->setText(text(472));
    findChild<QLabel*>(QStringLiteral("Label8"))->setText(text(478));
    Button1->setText(text(74));
    Button3->setText(text(72));
    Button2->setText(text(73));
}

// Returns a reference into m_working, so a caller can read the flag or change it in place. The
// numbers follow CheckBoxes, and anything other than 0 to 3 means nav2d.
bool& GfxOptions::flag(int box) {
    switch (box) {
    case 0:
        return m_working.softmove;
    case 1:
        return m_working.grid;
    case 2:
        return m_working.axis;
    case 3:
        return m_working.floorBMP;
    default:
        return m_working.nav2d;
    }
}

// The level names are consecutive texts from 473 on, so level 2 shows text 475.
void GfxOptions::autozoomText() { Edit1->setText(text(473 + m_working.autozoom)); }

void GfxOptions::setControls() {
    // The bars hold whole numbers and clamp to their range. If trackBarChanged ran now, it would
    // write those rounded or clamped values back into the eye and mark the default view as
    // changed.
    m_filling = true;
    for (int c = 0; c < 5; ++c)
        CheckBoxes[static_cast<size_t>(c)]->setChecked(flag(c));
    Panel1->setStyleSheet(colourSheet(m_working.bcolor));
    UpDown2->setValue(m_working.step);
    UpDown1->setValue(m_working.autozoom);
    autozoomText();
    (m_working.parallel ? RadioButton1 : RadioButton2)->setChecked(true);
    const dVektorTAG& e = m_working.eye;
    const dVektorTAG& c = m_working.centre;
    const int values[3] = {static_cast<int>(std::trunc((e.x - c.x) * 1000 + 4000)),
                           static_cast<int>(std::trunc((e.y - c.y) * 1000)),
                           static_cast<int>(std::trunc((e.z - c.z) * 1000))};
    for (int b = 0; b < 3; ++b)
        TrackBars[static_cast<size_t>(b)]->setValue(values[b]);
    m_filling = false;
}

void GfxOptions::showEvent(QShowEvent* event) {
    // The dialog may be built before the main window has loaded the language table; the layout
    // takes the captions' sizes before the dialog appears.
    setCaptions();
    layout()->activate();
    m_defaultViewChanged = false;
    m_saved = m_hooks.get();
    // The working copy must be in place before setControls, which reads nothing else.
    m_working = m_saved;
    m_activated = false;
    setControls();
    m_activated = true;
    QDialog::showEvent(event);
}

// Retranslates an existing dialog when the language changes. The level text needs its own call
// because setCaptions leaves it out.
void GfxOptions::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    setCaptions();
    autozoomText();
    layout()->activate();
}

void GfxOptions::closeEvent(QCloseEvent* event) { event->accept(); }

void GfxOptions::apply() { m_hooks.set(m_working); }

// The reverse of the sum in setControls, moving only the eye while the centre stays: bar 0 at 2500
// puts the eye 1.5 below the centre in x. During filling it does nothing.
void GfxOptions::trackBarChanged(int bar, int value) {
    if (m_filling)
        return;
    const dVektorTAG& c = m_working.centre;
    if (bar == 0)
        m_working.eye.x = (value - 4000) * 0.001 + c.x;
    else if (bar == 1)
        m_working.eye.y = value * 0.001 + c.y;
    else
        m_working.eye.z = value * 0.001 + c.z;
    m_defaultViewChanged = true;
    apply();
}

// Qt has already toggled the box when clicked arrives. The flag is flipped on its own and then
// decides what the box shows, so the two cannot drift apart.
void GfxOptions::checkBoxPressed(int box) {
    bool& f = flag(box);
    f = !f;
    CheckBoxes[static_cast<size_t>(box)]->setChecked(f);
    apply();
}
