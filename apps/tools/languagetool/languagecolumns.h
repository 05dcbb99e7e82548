#pragma once

#include "shared/model/langrecord.h"

#include <QString>

// The main table of the language tool: one row per text number, these columns.
inline constexpr int numberColumn = 0;
inline constexpr int locationColumn = 1;
inline constexpr int englishColumn = 2; // language 0; language L sits in column L + 2
inline constexpr int lastLanguageColumn = englishColumn + languageCount - 1;
inline constexpr int englishCopyColumn = 34; // English as last loaded or propagated; never shown
inline constexpr int testColumn = 35;
inline constexpr int mainColumnCount = 36;

constexpr int languageColumn(int language) { return englishColumn + language; }

// What a cell of the table may hold: locations are cut to 31 characters when edited (the file
// keeps 30 of them), texts to the 59 units the file has room for.
inline constexpr int locationEditLength = 31;
inline constexpr int textEditLength = 59;

// The two text sets the tool edits in one file format: the PC programs' texts and those of the
// K72F station display, which the compiler turns into firmware include files.
enum class TextSet { Zelva, K72F };

QString defaultFileName(TextSet set);

// The languages the chooser offers are 0 to 29; 30 and 31 have columns but no name.
inline constexpr int chooserLanguageCount = 30;
QString chooserName(int language);

// The header of a main-table column; the detail table heads its rows with the same texts.
QString mainHeader(int column, TextSet set);
