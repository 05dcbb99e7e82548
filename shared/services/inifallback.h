#pragma once

#include <QByteArray>
#include <QStringList>

// Reads ini files that were not written by our own store (no format test entry): hand-made
// files, files of older installations in UTF-16 or in the Windows code page, and files a rich
// text editor saved. Lines that hold nothing but blanks, tabs, NUL and byte-order marks are
// dropped, as the store drops them in files of its own format.
//
// Rich text (starting with "{\rtf") gives its plain text, one line per paragraph. Otherwise a
// byte-order mark decides between UTF-16 LE, UTF-16 BE and UTF-8; without one, valid UTF-8 is
// read as UTF-8 and anything else as Windows-1252, the code page of the plant PCs. A UTF-16 text
// cut off after half a character loses that last byte; `droppedBytes` (when given) says so.
QStringList fallbackLines(const QByteArray& bytes, qsizetype* droppedBytes = nullptr);
// The lines of a text known to be in Windows-1252, whatever else its bytes might pass for, split
// and dropped as above.
QStringList windows1252Lines(const QByteArray& bytes);
