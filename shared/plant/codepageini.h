#pragma once

#include "shared/services/inidocument.h"

#include <QString>

#include <functional>

// Ini files that programs outside the suite read as 8-bit text: stored in Windows-1252, the
// plant PCs' code page, through the suite's one table (windows1252.h), with CR LF after every
// line and without the store's format entry (its test text has characters the code page lacks).
// Files that the suite wrote before in its own form (UTF-8 with the format entry) still read.
namespace codepageini {

// Loads the file into the document: as UTF-8 when it holds the store's format entry or starts
// with a UTF-8 byte-order mark, else as Windows-1252. Empty lines and lines of blanks are
// dropped, as the store drops them. A missing file loads empty; false (with a reason in error)
// when the file exists but cannot be read.
bool load(IniDocument& document, const QString& path, QString* error);

// Writes the document's lines, all but the format entry's section, as Windows-1252 to path,
// through a temporary file that replaces the old one only once complete; a file that holds these
// bytes already is left in place. A character the code page lacks is written as the table's
// replacement '?', with a warning naming the line. False (with a reason) when nothing was written.
bool save(const IniDocument& document, const QString& path, QString* error);

// Read-modify-write under the file's lock (filelock.h): load, edit, save.
bool update(const QString& path, const std::function<void(IniDocument&)>& edit, QString* error);

} // namespace codepageini
