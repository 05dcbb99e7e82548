/*
 * Closes a program's open modal windows once its main program has been gone for the grace period.
 * A repeating timer runs tick, which asks the watch while a modal window is open, times the
 * absence with m_gone and then hands over to closeModalWindows.
 */
#include "shared/services/ui/modalboxwatch.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcModalBoxes, "zelva.modalboxes")

} // namespace

ModalBoxWatch::ModalBoxWatch(MainProgramWatch watch, std::chrono::milliseconds grace,
                             QObject* parent)
    : QObject(parent), m_mainProgram(std::move(watch)), m_grace(grace) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &ModalBoxWatch::tick);
    m_timer.start();
}

void ModalBoxWatch::tick() {
    if (!QApplication::activeModalWidget())
        return;
    if (!m_mainProgram.gone()) {
        // A main program that is back voids the time counted so far, so a later absence gets the
        // full grace again.
        m_gone.invalidate();
        return;
    }
    if (!m_gone.isValid())
        m_gone.start();
    // With a grace of 0 the test 0 < 0 fails, so the windows close on the same tick that first
    // counts the main program as gone.
    if (m_gone.elapsed() < m_grace.count())
        return;
    qCInfo(lcModalBoxes) << "The main program is gone: the open modal windows are closed.";
    closeModalWindows();
}

void closeModalWindows() {
    // Hiding a modal window takes it off the stack of modal windows, so each pass meets the
    // next one down.
    while (QWidget* window = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
        // A window can ignore its close event and stay open; without this hide the loop would meet
        // the same window again without end.
        window->hide();
    }
}
