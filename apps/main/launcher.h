#pragma once

#include "shared/link/properties.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The programs the main program starts, by their index in the launcher's table.
enum class ProgramIndex : int {
    Gateway = 0,
    History = 1,
    MonitorOnline = 2,
    Programmer = 3,
    SetupEditor = 4,
    PlantView = 5,
    Relaunch = 6,
    FileManager = 7,
    CCUpdate = 8,
    CustomerInterface = 9,
};

struct ProgramEntry {
    const char16_t* executable;
    const char16_t* argument; // empty for none
};

inline constexpr std::array<ProgramEntry, 10> programTable{{
    {u"ZV20Bivex.exe", u""},
    {u"ZV20History.exe", u""},
    {u"ZV20Sonde.exe", u"online"},
    {u"ZV20Programmer.exe", u""},
    {u"ZV20SetupEd.exe", u""},
    {u"ZV20Panora.exe", u""},
    {u"ZV20Relaunch.exe", u""},
    {u"ZV20FileManager.exe", u""},
    {u"ZV20CCUpdate.exe", u""},
    {u"DravikIF.exe", u""},
}};

enum class LaunchResult {
    Started,
    Skipped,         // the gateway runs already, or the clean-up tool off the online PC
    PasswordRefused, // the gate stayed shut; nobody is told
    Failed,          // the process could not be started; the user is told
    NoSuchProgram,
};

// What the launcher needs from its program. Every member has a sound default apart from
// askPassword, which is only called for a gate that is shut.
struct LauncherHooks {
    // True while the gateway's window "Bivex" exists.
    std::function<bool()> gatewayRunning;
    // Shows the password dialog with an empty field; nothing when it was cancelled.
    std::function<std::optional<QString>()> askPassword;
    // Starts the executable of the program folder with the arguments; default startProgram.
    std::function<bool(const QString& folder, const QString& executable, const QStringList& args)>
        start;
    // "Could not start '...'!"
    std::function<void(const QString&)> notice;
    // The settings read again (index 2 refreshes the program's copy first).
    std::function<properties()> getproperties;
};

// StartProgram of the main program: starts one program of the table by its full path in the
// program folder with its argument list, without waiting for it. The settings are the
// program's start-up copy, which it keeps current.
class ProgramLauncher {
  public:
    ProgramLauncher(QString programFolder, properties& settings, LauncherHooks hooks);

    LaunchResult StartProgram(int index);
    LaunchResult StartProgram(ProgramIndex index) { return StartProgram(static_cast<int>(index)); }
    bool GatewayRunning() const;

    // The command line as the user reads it in a failure message.
    QString commandLine(int index) const;

  private:
    bool gateOpen(int index);

    const QString m_programFolder;
    properties& m_settings;
    LauncherHooks m_hooks;
};
