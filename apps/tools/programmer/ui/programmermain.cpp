/*
 * Builds the handset's window and turns keyboard, wheel and mouse input into calls on the Handset
 * it is given. An event filter on the child widgets takes input before the controls do: keys
 * become key codes, wheel turns move the track bar, and the mouse works the keypad or drags the
 * window. In the other direction, signals of the Handset refill the display grid, trigger the
 * activity check, set both zone controls or close the window. The number field reaches the Handset
 * only through the track bar.
 */
#include "apps/tools/programmer/ui/programmermain.h"

#include "apps/tools/programmer/handset.h"
#include "apps/tools/programmer/handsetini.h"
#include "apps/tools/programmer/handsetlook.h"
#include "apps/tools/programmer/handsetzone.h"
#include "apps/tools/programmer/ui/handsetpictures.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "shared/services/ui/bitmapregion.h"
#include "shared/services/ui/colorconvert.h"
#include "shared/services/ui/placementkeeper.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <utility>

Q_LOGGING_CATEGORY(lcHandsetWindow, "zelva.programmer")

namespace {

namespace pictures = handsetpictures;

constexpr int textZone = 21;
constexpr int cellWidth = 15;
constexpr int cellHeight = 18;
constexpr int trackbarPageStep = 10;
const QColor windowBlue(0x00, 0x00, 0xFF);

QFont titleFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

// The display's own font where it is installed, else a fixed-pitch one of the same size.
QFont displayFont() {
    QFont font;
    font.setFamilies({QStringLiteral("LCD-Modul_new"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A caption and its grey shadow one pixel right of and below it.
void placeShadowPair(QLabel* label, QLabel* shadow, const QRect& area, const QString& text) {
    for (QLabel* l : {shadow, label}) {
        l->setFont(titleFont());
        l->setText(text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    label->setGeometry(area);
    shadow->setGeometry(area.translated(1, 1));
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    // The call above without a colour group sets every group, so the disabled colour has to follow
    // it. It shows while CheckActive keeps the captions disabled.
    white.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA4, 0xAA));
    label->setPalette(white);
    QPalette grey = shadow->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    shadow->setPalette(grey);
    // Mouse events pass through the shadow to the widget beneath it, so dragsource needs to know
    // only the captions and the body.
    shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

// Sibling widgets created later lie on top, so the member order matters: it puts the shadows
// Label4 and Label3 beneath their captions Label1 and Label2.
TProgrammerMain::TProgrammerMain(Handset& handset, bool transparent, QString iniPath,
                                 TLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), Image1(new QLabel(this)),
      Label4(new QLabel(this)), Label1(new QLabel(this)), Label3(new QLabel(this)),
      Label2(new QLabel(this)), Dummy(new QLineEdit(this)), AdvStringGrid1(new QTableWidget(this)),
      Edit1(new QSpinBox(this)), TrackBar1(new QSlider(Qt::Vertical, this)),
      Image2(new QLabel(this)), BitBtn1(new QToolButton(this)), m_handset(handset),
      m_transparent(transparent), m_iniPath(std::move(iniPath)), m_fontColour(handsetBlack) {
    setObjectName(QStringLiteral("Main"));
    setFixedSize(pictures::windowSize);
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, windowBlue);
    setPalette(blue);
    setAutoFillBackground(true);

    const QImage body = pictures::body();
    Image1->setPixmap(QPixmap::fromImage(body));
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());
    // The mask is made for the size of Image1, so the geometry must be set first; the picture
    // itself is smaller, 288 x 340 against 378 x 495.
    setMask(bitmapregion(body, Image1->size(), true));

    const QString title = QStringLiteral("Programmer ") + TZVBasic::getversion();
    placeShadowPair(Label1, Label4, pictures::titleArea, title);
    setWindowTitle(title);
    placeShadowPair(Label2, Label3, pictures::zoneLabelArea, language.gettext(textZone));

    // Both builders must run before the event filters are installed below, because findChildren
    // returns only the widgets that exist by then.
    buildDisplay();
    buildZoneSelector();

    for (int n = 0; n < handsetkeys::keypadZoneCount; ++n)
        m_keypadPictures[std::size_t(n)] = QPixmap::fromImage(pictures::keypad(n));
    Image2->setScaledContents(true);
    Image2->setGeometry(pictures::keypadArea);
    // m_keypadPicture starts at -1, so this call passes the equality check and shows a first
    // picture. The array must be filled before it.
    setkeypadpicture(0);

    BitBtn1->setText(QStringLiteral("\u2715"));
    BitBtn1->setGeometry(pictures::closeArea);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    connect(BitBtn1, &QToolButton::pressed, this, &QWidget::close);

    // Without tracking, Qt reports mouse moves only while a button is held, and the keypad could
    // not light the key under a hovering mouse. The grid is listed by its viewport, which is the
    // widget that receives its mouse events.
    for (QWidget* w :
         {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2), AdvStringGrid1->viewport(), static_cast<QWidget*>(Image2)})
        w->setMouseTracking(true);
    // The form sees every key and wheel turn first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    connect(&m_handset, &Handset::displayRefreshed, this, &TProgrammerMain::showdisplay);
    connect(&m_handset, &Handset::activityCheckDue, this, &TProgrammerMain::CheckActive);
    connect(&m_handset, &Handset::mainProgramGone, this, &QWidget::close);
    // A new number in Edit1 moves the track bar, which reports to the Handset; setValue emits
    // nothing for an equal value, so the round trip ends. The second call is needed when Edit1
    // already holds the zone: after construction it shows 1 while the bar stands at position 1, so
    // a reported zone 1 changes only the bar, to 254.
    connect(&m_handset, &Handset::zoneChanged, this, [this](int zone) {
        Edit1->setValue(zone);
        TrackBar1->setValue(handsetzone::trackbarposition(zone));
    });
}

void TProgrammerMain::buildDisplay() {
    // Only takes the keyboard focus, behind the display.
    Dummy->setGeometry(pictures::displayArea.adjusted(4, 4, -4, -4));
    // Each lower() call puts its widget at the very bottom, so Image1 ends up lowest with Dummy
    // just above it. In the other order Dummy would lie beneath the body picture.
    Dummy->lower();
    Image1->lower();

    QTableWidget& grid = *AdvStringGrid1;
    grid.setRowCount(progdisplayRows);
    grid.setColumnCount(progdisplayColumns);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    // The default minimum depends on style and font and can exceed the small cells, so it is
    // lowered before the column widths and row heights are set.
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setMinimumSectionSize(1);
    for (int column = 0; column < progdisplayColumns; ++column)
        grid.setColumnWidth(column, cellWidth);
    for (int row = 0; row < progdisplayRows; ++row)
        grid.setRowHeight(row, cellHeight);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.setFocusPolicy(Qt::NoFocus);
    grid.setFrameShape(QFrame::NoFrame);
    grid.setStyleSheet(
        QStringLiteral("QTableWidget { gridline-color: white; background: white; }"));
    grid.setFont(displayFont());
    // Only the position comes from displayArea. The size follows from the cells plus one pixel
    // each way, since nothing can be scrolled into view with both scroll bars off.
    grid.setGeometry(pictures::displayArea.x(), pictures::displayArea.y(),
                     progdisplayColumns * cellWidth + 1, progdisplayRows * cellHeight + 1);
    for (int row = 0; row < progdisplayRows; ++row)
        for (int column = 0; column < progdisplayColumns; ++column) {
            // The grid takes ownership of the items. Filling every cell once here lets showdisplay
            // use item() without a null check.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid.setItem(row, column, item);
        }
}

void TProgrammerMain::buildZoneSelector() {
    Edit1->setRange(handsetzone::first, handsetzone::last);
    Edit1->setGeometry(pictures::zoneEditArea);
    Edit1->setAlignment(Qt::AlignRight);
    // The number only changes through the arrows and the track bar.
    Edit1->findChild<QLineEdit*>()->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);

    // The scale is reversed, so the last zone gives the minimum: zone 254 is position 1 and zone 1
    // is position 254.
    TrackBar1->setRange(handsetzone::trackbarposition(handsetzone::last),
                        handsetzone::trackbarposition(handsetzone::first));
    TrackBar1->setPageStep(trackbarPageStep);
    // Position 1 (zone 254) at the top.
    TrackBar1->setInvertedAppearance(true);
    TrackBar1->setGeometry(pictures::trackbarArea);
    TrackBar1->setToolTip(QStringLiteral("Zone"));
    TrackBar1->setFocusPolicy(Qt::NoFocus);

    // Connected only after the ranges are set: setRange lifts the initial 0 of both controls to 1,
    // and for the bar that would reach the Handset as a choice of zone 254.
    connect(Edit1, &QSpinBox::valueChanged, TrackBar1,
            [this](int zone) { TrackBar1->setValue(handsetzone::trackbarposition(zone)); });
    connect(TrackBar1, &QSlider::valueChanged, &m_handset, &Handset::trackbarchanged);
}

void TProgrammerMain::showdisplay() {
    // This is the colour CheckActive stored last. CheckActive does not touch the cells, so a
    // change of colour appears with the next refresh.
    const QColor text = toQColor(m_fontColour);
    for (int row = 0; row < progdisplayRows; ++row)
        for (int column = 0; column < progdisplayColumns; ++column) {
            const HandsetCell cell = m_handset.cell(row, column);
            QTableWidgetItem* item = AdvStringGrid1->item(row, column);
            item->setText(cell.text);
            item->setForeground(text);
            item->setBackground(toQColor(cell.background));
        }
}

void TProgrammerMain::CheckActive() {
    const bool active = isActiveWindow();
    // m_wasActive must still hold the previous check's result here and is replaced further down.
    // When the window becomes active, the first check leaves the focus alone and the second gives
    // it to Dummy.
    const HandsetLook look = activelook(active, m_wasActive, m_transparent);
    m_fontColour = look.fontcolour;
    if (look.focusdummy)
        Dummy->setFocus();
    m_wasActive = active;
    // 200 / 255.0 is about 0.78; an integer division would give 0 and make the window invisible.
    setWindowOpacity(look.translucent ? translucentAlpha / 255.0 : 1.0);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(Edit1), static_cast<QWidget*>(TrackBar1)})
        w->setEnabled(look.controlsenabled);
}

bool TProgrammerMain::dragsource(const QObject* watched) const {
    return watched == Image1 || watched == Label1 || watched == Label2 ||
           watched == AdvStringGrid1->viewport();
}

bool TProgrammerMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Returning true ends the event here. If it went on and the control ignored it, Qt would pass
    // it to the parent, where keyPressEvent or wheelEvent would handle it a second time.
    case QEvent::KeyPress:
        presskey(static_cast<const QKeyEvent&>(*event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::Wheel:
        turnwheel(static_cast<const QWheelEvent&>(*event));
        return true;
    default:
        break;
    }
    // Null for events that are not mouse events. Leave is one of these, so the keypad branch
    // handles it before it tests the pointer.
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (watched == Image2) {
        if (event->type() == QEvent::Leave)
            setkeypadpicture(0);
        if (!mouse)
            return false;
        const QPoint at = mouse->position().toPoint();
        // Image2 is 175 x 175, the units of the hot zones, so its local position needs no scaling.
        // Point (60, 60) is in Enter and shows picture 5; (45, 45) lies between the keys, shows
        // picture 0 and sends nothing.
        const handsetkeys::KeypadZone zone = handsetkeys::keypadzone(at.x(), at.y());
        if (event->type() == QEvent::MouseMove)
            setkeypadpicture(static_cast<int>(zone));
        if (event->type() == QEvent::MouseButtonPress)
            if (const std::optional<uint8_t> code = handsetkeys::keypadcode(zone))
                m_handset.sendkey(*code);
        return event->type() == QEvent::MouseButtonPress;
    }
    if (mouse && dragsource(watched)) {
        // Global positions are used because local ones shift as the window moves. With the window
        // at (100, 100), a press at (130, 120) stores the offset (30, 20); dragging to (150, 125)
        // then moves the window to (120, 105).
        const QPoint global = mouse->globalPosition().toPoint();
        if (event->type() == QEvent::MouseMove) {
            setkeypadpicture(0);
            if (mouse->buttons() & Qt::LeftButton)
                move(global - m_dragOffset);
            else
                m_dragOffset = global - pos();
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_dragOffset = global - pos();
        }
    }
    return false;
}

// The filter sits on the children only, so keys delivered to the window itself arrive here.
void TProgrammerMain::keyPressEvent(QKeyEvent* event) { presskey(*event); }

void TProgrammerMain::wheelEvent(QWheelEvent* event) { turnwheel(*event); }

void TProgrammerMain::presskey(const QKeyEvent& key) {
    // A key with a code of its own ends here, because Qt may also give it a text, as with Delete,
    // and the loop below would send a second code.
    if (const std::optional<uint8_t> code = handsetkeys::keydowncode(key.key())) {
        m_handset.sendkey(*code);
        return;
    }
    // A key without text sends nothing; "a" goes out as 65, the code of "A".
    for (const QChar character : key.text())
        m_handset.sendkey(handsetkeys::keypresscode(character.unicode()));
}

void TProgrammerMain::turnwheel(const QWheelEvent& wheel) {
    // Each event counts as one step, whatever its size: at position 100 (zone 155) a delta of -120
    // gives 101 (zone 154). A purely sideways turn has 0 here and would otherwise count as a step
    // up.
    const int delta = wheel.angleDelta().y();
    if (delta == 0)
        return;
    // Down moves the bar down, to the next lower zone.
    TrackBar1->setValue(TrackBar1->value() + (delta < 0 ? 1 : -1));
}

void TProgrammerMain::setkeypadpicture(int picture) {
    // Mouse moves call this constantly, so an unchanged picture is not set again. The number
    // indexes the array unchecked and must be 0 to 6.
    if (picture == m_keypadPicture)
        return;
    m_keypadPicture = picture;
    Image2->setPixmap(m_keypadPictures[std::size_t(picture)]);
}

void TProgrammerMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Gives Dummy the focus from the start, before two activity checks have passed.
    Dummy->setFocus();
}

void TProgrammerMain::closeEvent(QCloseEvent* event) {
    // The close button and mainProgramGone both lead here through close(). The window closes even
    // when storing fails.
    SaveSettings();
    event->accept();
}

void TProgrammerMain::SaveSettings() {
    QString error;
    // A failure is only logged, so the placement is still saved.
    if (!handsetini::savezone(m_iniPath, m_handset.zone(), &error))
        qCWarning(lcHandsetWindow).noquote() << "The zone could not be stored:" << error;
    m_placement->save();
}
