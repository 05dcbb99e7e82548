/*
 * Turns mouse, wheel and key input into action numbers and hands them to the m_doAction callback.
 * pad::zoneAt maps a point to a hot zone, m_state keeps the lit zone and tells which action a
 * press or wheel turn means, and paintEvent draws the picture prepared for that zone. A press that
 * may repeat goes on through m_repeat until the release stops it.
 */
#include "apps/view3d/ui/gfxfront.h"

#include "apps/view3d/ui/padpicture.h"
#include "shared/link/presencenames.h"
#include "shared/services/language.h"
#include "shared/services/ui/bitmapregion.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

GfxFront::GfxFront(const QString& localdir, std::function<void(int)> doAction,
                   std::function<bool()> parallel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_doAction(std::move(doAction)), m_parallel(std::move(parallel)) {
    setObjectName(QStringLiteral("GfxFront"));
    setWindowTitle(presence::title(presence::plantViewPad));
    if (!localdir.isEmpty())
        m_presence.hold(localdir, presence::title(presence::plantViewPad));
    // The pictures for all zone numbers are drawn once here, so a change of highlight only picks
    // another image.
    for (int n = 0; n < pad::zoneCount; ++n)
        m_pictures[static_cast<size_t>(n)] = padPicture(n);
    setFixedSize(pad::width, pad::height);
    // The unlit picture gives the shape for all of them, since lighting a zone changes only
    // colours inside the pad.
    setMask(bitmapregion(m_pictures[0], size(), false));
    // Without tracking, Qt sends moves only while a button is down and the highlight would not
    // follow a hovering pointer.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    // Takes the focus after every release, outside the window's shape, so that no visible
    // control keeps it.
    m_dummy = new QLineEdit(this);
    m_dummy->setGeometry(-100, -100, 10, 10);
    m_repeat.setInterval(repeatInterval);
    // The action is asked for at each tick, so the repeat follows m_state and not a value fixed at
    // the press.
    connect(&m_repeat, &QTimer::timeout, this, [this] { m_doAction(m_state.currentAction()); });
}

void GfxFront::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_pictures[static_cast<size_t>(m_state.highlight())]);
}

void GfxFront::handleKey(int qtKey, bool keypad) {
    // Action 0 means that the key does nothing on the pad.
    if (const int action = pad::keyAction(qtKey, keypad))
        m_doAction(action);
}

void GfxFront::handleWheel(bool up) { m_doAction(m_state.wheel(up)); }

void GfxFront::keyPressEvent(QKeyEvent* event) {
    handleKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    event->accept();
}

void GfxFront::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() != 0)
        handleWheel(event->angleDelta().y() > 0);
    event->accept();
}

void GfxFront::showHighlight(int zone) {
    m_state.pointAt(zone);
    update();
    const pad::HotZone* z = pad::zoneInfo(zone);
    if (z) {
        setToolTip(TLanguage::instance().gettext(z->hint));
        setCursor(Qt::PointingHandCursor);
    } else {
        setToolTip(QString());
        setCursor(Qt::SizeAllCursor);
    }
}

void GfxFront::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // While dragging, m_lastMouse stays at the grab point, because positions are relative to the
    // window that moves along. Grabbed at (10, 10) with the pointer now at (14, 10), the window
    // moves 4 right and the pointer is at (10, 10) again.
    if (event->buttons() & Qt::LeftButton)
        move(pos() + at - m_lastMouse);
    else
        m_lastMouse = at;
    showHighlight(pad::zoneAt(at.x(), at.y(), m_parallel()));
}

void GfxFront::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_lastMouse = at;
    const int zone = pad::zoneAt(at.x(), at.y(), m_parallel());
    const PadState::Press press = m_state.press(zone, event->button() == Qt::RightButton);
    m_doAction(press.action);
    if (press.repeat)
        m_repeat.start();
}

void GfxFront::mouseReleaseEvent(QMouseEvent*) {
    m_repeat.stop();
    m_dummy->setFocus();
}

void GfxFront::enterEvent(QEnterEvent*) { m_state.enter(); }

void GfxFront::leaveEvent(QEvent*) {
    m_state.leave();
    update();
}
