#pragma once

#include "shared/link/properties.h"

#include <QString>

class TLanguage;
class TSettings;

// What the handset reads before its window opens: the settings of this PC, the language they
// name and where its own settings file lies.
struct ProgrammerStart {
    properties settings;
    QString iniPath;
    // The data folder of the display images and send files; empty when the settings name none.
    QString dataFolder;
};

ProgrammerStart programmerstart(TSettings& settings, TLanguage& language);
