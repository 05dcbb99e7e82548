/*
 * Turns a text into the byte codes the station display takes. displayCodes chains the passes:
 * overlay marks go in, backslash escapes are resolved, and the UTF-8 form is cut to the limit.
 * Marking looks at whole code points, while the escape pass works on single UTF-16 units.
 */
#include "apps/tools/languagetool/displaytext.h"

#include "shared/services/zv20fkts.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Format characters that the display gives a width: the soft hyphen and the prepended
// concatenation marks (number signs of Arabic, Syriac and Kaithi script).
constexpr std::array<std::pair<char32_t, char32_t>, 8> spacingFormatRanges{{
    {0x00AD, 0x00AD},
    {0x0600, 0x0605},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x0890, 0x0891},
    {0x08E2, 0x08E2},
    {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
}};

bool isSpacingFormat(char32_t codePoint) {
    return std::ranges::any_of(spacingFormatRanges, [codePoint](const auto& range) {
        return codePoint >= range.first && codePoint <= range.second;
    });
}

} // namespace

bool isOverlayCharacter(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    case QChar::Other_Format:
        return !isSpacingFormat(codePoint);
    default:
        return false;
    }
}

QString overlayMarked(const QString& text) {
    QString marked;
    marked.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // Both halves must be there: a lone surrogate is looked up as itself, has neither a mark
        // nor a format category, and is copied without an overlay code.
        const bool pair =
            unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(unit, text.at(i + 1)) : char32_t(unit.unicode());
        if (isOverlayCharacter(codePoint))
            marked.append(QChar(overlayCode));
        marked.append(unit);
        if (pair)
            marked.append(text.at(++i));
    }
    return marked;
}

QString escapesResolved(const QString& text) {
    QString resolved;
    resolved.reserve(text.size());
    // A backslash that ends the text stays pending and yields nothing.
    bool escaped = false;
    for (const QChar c : text) {
        // With a backslash pending, \än gives ä and then code 10, because ä does not use up the
        // backslash.
        if (c.unicode() > 127) {
            resolved.append(c);
            continue;
        }
        if (!escaped) {
            if (c == u'\\')
                escaped = true;
            else
                resolved.append(c);
            continue;
        }
        escaped = false;
        switch (c.unicode()) {
        case u'n':
            resolved.append(QChar(10));
            break;
        case u'r':
            resolved.append(QChar(13));
            break;
        case u't':
            resolved.append(QChar(9));
            break;
        case u'\\':
            resolved.append(QStringLiteral("\\\\"));
            break;
        default:
            resolved.append(c);
        }
    }
    return resolved;
}

QByteArray displayCodes(const QString& text) {
    // Marking comes first, so a backslash right before a combining accent escapes the inserted
    // code 8: the backslash vanishes, and 8 and the accent remain.
    return TZV20Fkts::unicodetoutf8(escapesResolved(overlayMarked(text))).left(displayCodeLimit);
}
