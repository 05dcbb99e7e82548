#pragma once

#include "apps/tools/languagetool/languagecolumns.h"

#include <QString>

class TFormIni;

// The language tool's own settings, section "Programm" of "ZV20LanguageTool.INI" in the local
// data directory. The file also keeps the window's placement.
struct LanguageToolSettings {
    QString directory = noDirectory; // the working directory
    TextSet set = TextSet::Zelva;    // key "zelva": true for the PC programs' texts
    int language = 0;

    // The working directory "none" stands for the program folder.
    static inline const QString noDirectory = QStringLiteral("none");
};

QString languageToolSettingsPath(const QString& localDirectory);

// Missing keys give the defaults; the language is taken as it stands (the editor replaces one
// the chooser does not offer).
LanguageToolSettings readLanguageToolSettings(TFormIni& ini, const QString& path);
// False, with the reason, when the file could not be written.
bool writeLanguageToolSettings(TFormIni& ini, const QString& path,
                               const LanguageToolSettings& settings, QString* error);

// The folder dialogs open in.
QString workingDirectory(const LanguageToolSettings& settings, const QString& programFolder);
