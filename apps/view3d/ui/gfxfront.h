#pragma once

#include "apps/view3d/padstate.h"
#include "platform/presencelock.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;

// The navigation pad "ZV-Gfx-RC": a small shaped window floating above the scene. Pointing at a
// hot zone lights it and shows its hint; pressing runs its action once and repeats it every
// 50 ms while the button is held; the wheel runs the last pair of opposite actions. The main
// window hands its keys and wheel turns here. While the pad exists it holds the presence
// "ZV-Gfx-RC", by which the setup editor knows the view runs.
class GfxFront : public QWidget {
    Q_OBJECT

  public:
    static constexpr int repeatInterval = 50; // ms

    // doAction runs one pad action in the main window; parallel tells whether zones 11 and 12
    // exist.
    GfxFront(const QString& localdir, std::function<void(int)> doAction,
             std::function<bool()> parallel);

    void SetNav2D(bool on) { m_nav2d = on; }
    bool nav2d() const { return m_nav2d; }
    PadState& state() { return m_state; }

    // The main window's keys and wheel turns arrive here.
    void handleKey(int qtKey, bool keypad);
    void handleWheel(bool up);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void showHighlight(int zone);

    std::function<void(int)> m_doAction;
    std::function<bool()> m_parallel;
    PresenceLock m_presence;
    PadState m_state;
    QTimer m_repeat;
    std::array<QImage, pad::zoneCount> m_pictures;
    QLineEdit* m_dummy;
    QPoint m_lastMouse;
    bool m_nav2d = false;
};
