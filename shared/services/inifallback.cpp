#include "shared/services/inifallback.h"

#include "shared/model/hexdigit.h"
#include "shared/services/windows1252.h"
#include "shared/services/zvutf8.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Groups whose text is not part of the document: tables, metadata, pictures, page furniture.
bool isSkippedDestination(const QByteArray& word) {
    static const char* const skipped[] = {
        "fonttbl",      "colortbl",  "stylesheet",        "info",      "pict",
        "object",       "header",    "headerl",           "headerr",   "headerf",
        "footer",       "footerl",   "footerr",           "footerf",   "listtable",
        "rsidtbl",      "generator", "xmlnstbl",          "themedata", "colorschememapping",
        "latentstyles", "datastore", "listoverridetable", "filetbl",   "revtbl",
        "fldinst",      "bkmkstart", "bkmkend",           "footnote"};
    for (const char* name : skipped) {
        if (word == name)
            return true;
    }
    return false;
}

// The plain text of a rich text document: paragraphs and line breaks become "\n".
class RtfReader {
  public:
    explicit RtfReader(const QByteArray& rtf) : m_in(rtf) {}

    QString text() {
        m_states.push_back({});
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                m_states.push_back(m_states.back());
            } else if (c == '}') {
                if (m_states.size() > 1)
                    m_states.pop_back();
            } else if (c == '\\') {
                controlSymbol();
            } else if (c != '\r' && c != '\n') {
                put(windows1252::toUnicode(static_cast<uint8_t>(c)));
            }
        }
        return m_out;
    }

  private:
    struct State {
        bool skip = false;
        int unicodeSkip = 1; // characters that stand in for each \u character
    };

    void controlSymbol() {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        switch (c) {
        case '*':
            m_states.back().skip = true;
            break;
        case '\'': {
            const int high =
                m_pos < m_in.size() ? hexDigitValue(static_cast<uint8_t>(m_in[m_pos])) : -1;
            const int low =
                m_pos + 1 < m_in.size() ? hexDigitValue(static_cast<uint8_t>(m_in[m_pos + 1])) : -1;
            if (high >= 0 && low >= 0) {
                m_pos += 2;
                put(windows1252::toUnicode(static_cast<uint8_t>(high * 16 + low)));
            }
            break;
        }
        case '~':
            put(QChar(0x00A0));
            break;
        case '_':
            put(QChar(u'-'));
            break;
        case '\r':
        case '\n':
            putText(QChar(u'\n'));
            break;
        case '\\':
        case '{':
        case '}':
            put(QChar(QLatin1Char(c)));
            break;
        default:
            break; // optional hyphens and other symbols carry no text
        }
    }

    void controlWord() {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParameter = false;
        long parameter = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        // Parameters are at most 16-bit numbers; longer digit runs are cut so they cannot wrap.
        for (int digits = 0; m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9';
             ++m_pos, ++digits) {
            hasParameter = true;
            if (digits < 9)
                parameter = parameter * 10 + (m_in[m_pos] - '0');
        }
        if (negative)
            parameter = -parameter;
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;

        State& state = m_states.back();
        if (word == "par" || word == "line") {
            putText(QChar(u'\n'));
        } else if (word == "tab") {
            put(QChar(u'\t'));
        } else if (word == "u" && hasParameter) {
            putText(QChar(static_cast<char16_t>(static_cast<int16_t>(parameter))));
            m_pendingSkip = state.unicodeSkip;
        } else if (word == "uc" && hasParameter) {
            state.unicodeSkip = static_cast<int>(std::max(0L, parameter));
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        } else if (word == "lquote") {
            put(QChar(0x2018));
        } else if (word == "rquote") {
            put(QChar(0x2019));
        } else if (word == "ldblquote") {
            put(QChar(0x201C));
        } else if (word == "rdblquote") {
            put(QChar(0x201D));
        } else if (isSkippedDestination(word)) {
            state.skip = true;
        }
    }

    // A character of the text, unless it stands in for the \u character just before it.
    void put(QChar c) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        putText(c);
    }

    void putText(QChar c) {
        if (!m_states.back().skip)
            m_out.append(c);
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    std::vector<State> m_states;
    int m_pendingSkip = 0;
    QString m_out;
};

QString decodeText(const QByteArray& bytes, qsizetype* droppedBytes) {
    // The decoder keeps an odd last byte for a next call that never comes.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (droppedBytes)
        *droppedBytes = utf16 ? bytes.size() % 2 : 0;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return zvutf8::utf8tounicode(bytes.mid(3));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return windows1252::toUnicode(bytes);
}

// A line that reads as empty once NUL has become a blank and leading blanks and byte-order marks
// are gone: dropped, so that a file keeps its line numbers when a save converts it.
bool holdsNothing(const QString& line) {
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == QChar(0) || c == QChar(0xFEFF);
    });
}

// CR LF, CR and LF each end a line; a break at the very end opens no further line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QStringList fallbackLines(const QByteArray& bytes, qsizetype* droppedBytes) {
    if (droppedBytes)
        *droppedBytes = 0;
    // Rich text is recognised where the line reader sees it: behind a byte-order mark and blanks.
    QByteArrayView start(bytes);
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    while (!start.isEmpty() && (start.front() == ' ' || start.front() == '\t'))
        start = start.sliced(1);
    QStringList lines = start.startsWith("{\\rtf")
                            ? splitLines(RtfReader(start.toByteArray()).text())
                            : splitLines(decodeText(bytes, droppedBytes));
    lines.removeIf(holdsNothing);
    return lines;
}

QStringList windows1252Lines(const QByteArray& bytes) {
    QStringList lines = splitLines(windows1252::toUnicode(bytes));
    lines.removeIf(holdsNothing);
    return lines;
}
