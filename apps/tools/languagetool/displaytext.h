#pragma once

#include <QByteArray>
#include <QString>

// How a text becomes what the K72F station display shows: the codes the firmware include files
// carry, and the layout the display preview draws.

// Before a character that takes no room of its own: the display draws it over the previous one.
inline constexpr char16_t overlayCode = 8;

// The display codes of one text are cut to this many bytes; the firmware adds the closing 0.
inline constexpr int displayCodeLimit = 254;

// Characters drawn over the previous one: non-spacing and enclosing marks, and format characters
// without width of their own (zero-width space, joiners, direction marks). The soft hyphen and
// the number signs that stand before Arabic digits are format characters with a width.
bool isOverlayCharacter(char32_t codePoint);

// Code 8 before every overlay character; a surrogate pair is one character.
QString overlayMarked(const QString& text);

// A backslash escapes the next character: \n, \r and \t give the codes 10, 13 and 9, a backslash
// gives two backslashes (the firmware's own escape), any other character stands for itself.
// Characters above 127 are never escaped and leave a pending backslash pending.
QString escapesResolved(const QString& text);

// Overlay marking, escape processing, then UTF-8 (TZV20Fkts::unicodetoutf8), at most 254 bytes
// even where that cuts a multi-byte sequence.
QByteArray displayCodes(const QString& text);
