#include "apps/tools/relaunch/relaunchcountdown.h"

#include "platform/processstart.h"

#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcRelaunch, "zelva.relaunch")

} // namespace

RelaunchCountdown::RelaunchCountdown(QString programFolder, Starter starter, QObject* parent)
    : QObject(parent), m_programFolder(std::move(programFolder)), m_starter(std::move(starter)) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &RelaunchCountdown::step);
}

RelaunchCountdown::Starter RelaunchCountdown::defaultStarter() {
    return [](const QString& folder, const QString& executable) {
        return startProgram(folder, executable);
    };
}

QString RelaunchCountdown::countdowntext(int counter) {
    return QStringLiteral("Relaunch of Zelva in: %1 sec.").arg(counter);
}

QString RelaunchCountdown::failuretext(const QString& commandLine) {
    return QStringLiteral("Could not start '") + commandLine + QStringLiteral("'!");
}

QString RelaunchCountdown::commandline() const {
    return programPath(m_programFolder, QString::fromUtf16(mainProgram));
}

void RelaunchCountdown::activate() {
    // Activating the window again must not restart the second that is running.
    if (m_ended || m_timer.isActive())
        return;
    m_timer.start();
}

void RelaunchCountdown::step() {
    if (m_ended)
        return;
    --m_counter;
    Q_EMIT textChanged(countdowntext(m_counter));
    if (m_counter >= 0)
        return;
    // Ended before anything is reported: while a message waits for the user, neither the next
    // second nor a close of the window may try the start once more or end the tool twice.
    m_timer.stop();
    m_ended = true;
    if (!m_starter(m_programFolder, QString::fromUtf16(mainProgram))) {
        const QString message = failuretext(commandline());
        qCWarning(lcRelaunch).noquote() << message;
        Q_EMIT startFailed(message);
    }
    Q_EMIT finished();
}

void RelaunchCountdown::abort() {
    if (m_ended)
        return;
    m_timer.stop();
    m_ended = true;
    Q_EMIT finished();
}
