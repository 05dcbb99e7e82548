#pragma once

#include <QString>

#include <functional>

// The files the main program copies from its program folder into the local data directory at
// every start, so that a fresh PC gets the language table, the decoding table and the default
// ini files of the installation.
struct DefaultFilesOutcome {
    bool languageMissing = false; // the program folder holds no language table: end the program
    int failures = 0;             // copies that failed (each one reported)
};

inline constexpr char16_t languageFileName[] = u"zv20language.zvw";
inline constexpr char16_t languageMissingText[] =
    u"Zelva could not open \n Language file! \n Zelva will shut down...";

// Copies, in this order: the language table when the local one is missing or older than the
// program folder's; the seven default ini files when missing locally and present in the
// program folder; the decoding table when missing locally (tried even when the program folder
// has none). Each failure goes to `notice` and the copy goes on with the next file. Without a
// language table in the program folder nothing is copied at all.
//
// A copy is written beside its target and renamed over it only once complete, so a failed copy
// never leaves a damaged local file; the copy keeps the original's modification time, which the
// next start compares.
DefaultFilesOutcome CopyDefaultFiles(const QString& progdir, const QString& localdir,
                                     const std::function<void(const QString&)>& notice);
