/*
 * Starts the programs of programTable by index, after checks that can skip the start or demand a
 * password. StartProgram runs these checks in a fixed order and reports the outcome as a
 * LaunchResult. The hooks supply the process start, the password question, the gateway's state,
 * fresh settings and the notice to the user.
 */
#include "apps/main/launcher.h"

#include "apps/main/shelllog.h"
#include "platform/processstart.h"
#include "shared/link/passwordcheck.h"

#include <QFileInfo>

ProgramLauncher::ProgramLauncher(QString programFolder, properties& settings, LauncherHooks hooks)
    : m_programFolder(std::move(programFolder)), m_settings(settings), m_hooks(std::move(hooks)) {
    // StartProgram calls this hook without testing it, so an empty one must be filled here. The
    // other hooks may stay empty and are tested where they are used.
    if (!m_hooks.start)
        m_hooks.start = [](const QString& folder, const QString& executable,
                           const QStringList& args) {
            return startProgram(folder, executable, args);
        };
}

QString ProgramLauncher::commandLine(int index) const {
    // The checked access throws for an index outside the table; a negative one becomes a huge
    // size_t and throws as well.
    const ProgramEntry& entry = programTable.at(static_cast<std::size_t>(index));
    // The program as it is named in this system's program folder, so the user can look for it.
    QString line =
        QFileInfo(programPath(m_programFolder, QString::fromUtf16(entry.executable))).fileName();
    const QString argument = QString::fromUtf16(entry.argument);
    if (!argument.isEmpty())
        line += u' ' + argument;
    return line;
}

bool ProgramLauncher::GatewayRunning() const {
    return m_hooks.gatewayRunning && m_hooks.gatewayRunning();
}

bool ProgramLauncher::gateOpen(int index) {
    // The programmer's gate also falls away when autostart[1] is set, while the setup editor's
    // depends on onlinepc alone.
    const bool guarded = (index == int(ProgramIndex::Programmer) && !m_settings.onlinepc &&
                          !m_settings.autostart[1]) ||
                         (index == int(ProgramIndex::SetupEditor) && !m_settings.onlinepc);
    if (!guarded || m_settings.passwords[password0].isEmpty())
        return true;
    // With a password set but no way to ask for it, the start is refused.
    if (!m_hooks.askPassword)
        return false;
    const std::optional<QString> typed = m_hooks.askPassword();
    // An empty optional, meaning no password was given, refuses the start just as a wrong one
    // does.
    return typed && gatePasswordAccepted(*typed, m_settings);
}

LaunchResult ProgramLauncher::StartProgram(int index) {
    // Must come first, because the table access further down is unchecked.
    if (index < 0 || index >= int(programTable.size()))
        return LaunchResult::NoSuchProgram;
    if (index == int(ProgramIndex::Gateway) && GatewayRunning())
        return LaunchResult::Skipped;
    if (index == int(ProgramIndex::FileManager) && !m_settings.onlinepc)
        return LaunchResult::Skipped;
    // The settings are replaced before gateOpen reads them, and later starts go by the new ones
    // too.
    if (index == int(ProgramIndex::MonitorOnline) && m_hooks.getproperties)
        m_settings = m_hooks.getproperties();
    if (!gateOpen(index))
        return LaunchResult::PasswordRefused;

    const ProgramEntry& entry = programTable[static_cast<std::size_t>(index)];
    const QString argument = QString::fromUtf16(entry.argument);
    // An empty argument must give an empty list; a list holding an empty string would pass the
    // program one blank argument.
    const QStringList args = argument.isEmpty() ? QStringList{} : QStringList{argument};
    if (m_hooks.start(m_programFolder, QString::fromUtf16(entry.executable), args))
        return LaunchResult::Started;
    const QString message =
        QStringLiteral("Could not start '") + commandLine(index) + QStringLiteral("'!");
    qCWarning(shellCategory).noquote() << message;
    if (m_hooks.notice)
        m_hooks.notice(message);
    return LaunchResult::Failed;
}
