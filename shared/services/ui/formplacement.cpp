/*
 * Carries a window's position, size and state between a QWidget and the placement file. Saving
 * reads the normal geometry and state into a WindowPlacement and passes it to TFormIni under the
 * form's section name; loading uses the same section, fits the rectangle to the present monitors
 * and applies it. Both directions need the same section name, so a form's object name should be
 * set before either call.
 */
#include "shared/services/ui/formplacement.h"

#include "shared/services/formini.h"
#include "shared/services/windowplacement.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>

namespace {

// Full screen is left out, so loadform keeps that flag as it finds it.
constexpr Qt::WindowStates shownStates = Qt::WindowMinimized | Qt::WindowMaximized;

// While a window is minimized, maximized or full screen, geometry() describes that state, so the
// normal geometry is preferred. If Qt has no valid one, the current geometry has to serve.
QRect normalGeometry(const QWidget& form) {
    if (form.windowState() & (shownStates | Qt::WindowFullScreen)) {
        const QRect normal = form.normalGeometry();
        if (normal.isValid())
            return normal;
    }
    return form.geometry();
}

// Both flags can be set at once; a maximized window that was then minimized is stored as
// Minimized.
WindowShowState showState(const QWidget& form) {
    if (form.windowState() & Qt::WindowMinimized)
        return WindowShowState::Minimized;
    if (form.windowState() & Qt::WindowMaximized)
        return WindowShowState::Maximized;
    return WindowShowState::Normal;
}

Qt::WindowStates windowStates(WindowShowState state) {
    switch (state) {
    case WindowShowState::Minimized:
        return Qt::WindowMinimized;
    case WindowShowState::Maximized:
        return Qt::WindowMaximized;
    case WindowShowState::Normal:
        break;
    }
    return Qt::WindowNoState;
}

WindowPlacement placementOf(const QWidget& form, const std::vector<QRect>& monitors) {
    const QRect geometry = normalGeometry(form);
    WindowPlacement placement;
    placement.top = geometry.top();
    placement.left = geometry.left();
    placement.width = geometry.width();
    placement.height = geometry.height();
    placement.state = showState(form);
    placement.monitorCount = static_cast<int>(monitors.size());
    // A negative index, for a window that matches no monitor, is stored as 0.
    placement.monitorNum = std::max(monitorIndexFor(geometry, monitors), 0);
    return placement;
}

} // namespace

QString formsection(const QWidget& form) {
    if (!form.objectName().isEmpty())
        return form.objectName();
    const QString className = QString::fromLatin1(form.metaObject()->className());
    // The second letter must be a capital: "TMain" gives "Main", while "Table" stays whole.
    if (className.size() > 1 && className.at(0) == u'T' && className.at(1).isUpper())
        return className.mid(1);
    return className;
}

bool saveform(const QWidget& form, QString* error) {
    return TFormIni::saveform(formsection(form), placementOf(form, monitorRects()), error);
}

bool loadform(QWidget& form) {
    const std::vector<QRect> monitors = monitorRects();
    const auto stored = TFormIni::loadform(formsection(form), placementOf(form, monitors));
    if (!stored)
        return false;
    const QRect wanted(stored->left, stored->top, stored->width, stored->height);
    // The normal geometry is set while the window is normal, so that a maximized window comes
    // back to it when the user restores it.
    const Qt::WindowStates others = form.windowState() & ~shownStates;
    form.setWindowState(others);
    form.setGeometry(keepReachable(wanted, monitors));
    // Applied last, on top of the flags kept in others; for Normal it adds nothing.
    form.setWindowState(others | windowStates(stored->state));
    return true;
}

std::vector<QRect> monitorRects() {
    std::vector<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens())
        rects.push_back(screen->geometry());
    return rects;
}
