/*
 * Restores and saves a window's placement by filtering the window's own events. The first Show
 * event loads the stored placement and sets m_restored; from then on save writes, triggered by
 * Close, Hide or a direct call, depending on SaveOn.
 */
#include "shared/services/ui/placementkeeper.h"

#include "shared/services/ui/formplacement.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcPlacement, "zelva.placement", QtWarningMsg)

PlacementKeeper::PlacementKeeper(QWidget& form, SaveOn saveOn)
    : QObject(&form), m_form(form), m_saveOn(saveOn) {
    // The form is also the keeper's parent, so the keeper is destroyed with it.
    form.installEventFilter(this);
}

bool saveplacement(const QWidget& form) {
    QString error;
    if (saveform(form, &error))
        return true;
    qCWarning(lcPlacement).noquote()
        << QStringLiteral("The placement of [%1] was not saved: %2").arg(formsection(form), error);
    return false;
}

// Before the first show there is nothing to save, which counts as success and leaves the stored
// placement untouched.
bool PlacementKeeper::save() { return !m_restored || saveplacement(m_form); }

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_form)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!m_restored) {
            // Set before loadform, so that a Show event raised during loading would not restore a
            // second time.
            m_restored = true;
            loadform(m_form);
        }
        break;
    case QEvent::Close:
        if (m_saveOn == SaveOn::Close)
            save();
        break;
    case QEvent::Hide:
        if (m_saveOn == SaveOn::Hide)
            save();
        break;
    default:
        break;
    }
    // The event is passed on in all cases; true would keep it from the form.
    return false;
}
