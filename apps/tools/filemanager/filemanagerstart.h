#pragma once

#include "shared/link/properties.h"

#include <QString>

class TLanguage;
class TSettings;

// What the clean-up tool reads before its window opens: the settings of this PC and the
// language they name.
struct FileManagerStart {
    properties settings;
    // The data folder whose message log is cleaned; empty when the settings name none.
    QString dataFolder;
};

// The tool may run unattended (the main program starts it every few hours), so a missing
// language file is written to standard error rather than waiting in a message box.
FileManagerStart filemanagerstart(TSettings& settings, TLanguage& language);
