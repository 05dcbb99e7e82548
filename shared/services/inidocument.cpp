#include "shared/services/inidocument.h"

#include "shared/model/hexdigit.h"
#include "shared/services/filelock.h"
#include "shared/services/inifallback.h"
#include "shared/services/inilog.h"
#include "shared/services/zvutf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr QChar byteOrderMark(0xFEFF);

bool isLeadingBlank(QChar c) { return c == u' ' || c == u'\t' || c == byteOrderMark; }

QString withoutLeadingBlanks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && isLeadingBlank(text.at(start)))
        ++start;
    return start == 0 ? text : text.mid(start);
}

bool breaksLines(QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); }

bool hasLineBreakOrNul(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), breaksLines);
}

QString withBlanksForLineBreaks(QString text, bool* changed = nullptr) {
    for (QChar& c : text) {
        if (breaksLines(c)) {
            c = u' ';
            if (changed)
                *changed = true;
        }
    }
    return text;
}

// Line breaks and NUL become blanks before leading blanks go, so that a blank they leave in front
// goes too: otherwise the next load would strip it, and a line "\0[B]" would turn into a section.
QString documentLine(const QString& text, bool* changed = nullptr) {
    return withoutLeadingBlanks(withBlanksForLineBreaks(text, changed));
}

bool isAcceptedKey(const QString& key) {
    if (hasLineBreakOrNul(key) || key.contains(u'=') || key.startsWith(u'['))
        return false;
    return key.isEmpty() || !isLeadingBlank(key.at(0));
}

// Files are written in pieces of this size, so a large setup file never sits in memory twice.
constexpr qsizetype writeChunk = 1 << 16;

// The scan below reads eight bytes as one word, the first byte lowest.
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t highBits = 0x8080808080808080u;

uint64_t loadWord(const char* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The top bit of each byte below 0x0E, the control characters up to CR: the bytes a line's scan
// must look at. Below 0x80, adding 0x72 sets the top bit exactly from 0x0E on.
uint64_t controlBytes(uint64_t word) {
    return ~((word & lowBits) + 0x7272727272727272u) & ~word & highBits;
}

QByteArrayView withoutLeadingBlankBytes(QByteArrayView bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (;;) {
        if (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        else if (end - p >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF')
            p += 3;
        else
            return {p, end - p};
    }
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Well-formed UTF-8 in shortest form, without surrogates: bytes that read back to a text whose
// UTF-8 form they are, so the document can keep them as they are.
bool isWellFormedUtf8(QByteArrayView bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // Straight to the next byte beyond ASCII.
        if (end - p >= 8) {
            const uint64_t beyondAscii = loadWord(p) & highBits;
            if (beyondAscii == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(beyondAscii) / 8;
        } else if (static_cast<uint8_t>(*p) < 0x80) {
            ++p;
            continue;
        }
        const auto lead = static_cast<uint8_t>(*p);
        int length = 0;
        uint8_t secondLow = 0x80; // the range of the second byte
        uint8_t secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                secondLow = 0xA0; // overlong
            else if (lead == 0xED)
                secondHigh = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                secondLow = 0x90; // overlong
            else if (lead == 0xF4)
                secondHigh = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        const auto second = static_cast<uint8_t>(p[1]);
        if (second < secondLow || second > secondHigh)
            return false;
        for (int k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<uint8_t>(p[k])))
                return false;
        }
        p += length;
    }
    return true;
}

} // namespace

bool IniDocument::open(const QString& path) {
    m_path = path;
    m_lines.clear();
    m_error.clear();
    m_unreadable = false;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists()) {
        m_error = QStringLiteral("The folder of %1 does not exist.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = info.exists();
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    bytes.squeeze(); // the document keeps these bytes: no room beyond them
    if (file.error() != QFileDevice::NoError) {
        m_unreadable = true;
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (bytes.size() > IniLines::maxTextBytes) {
        m_unreadable = true;
        m_error = QStringLiteral("%1 is too large for an ini file.").arg(path);
        return false;
    }
    const int blanked = loadLines(bytes);
    // Only a file without the format entry is someone else's: rich text, UTF-16, a code page.
    if (readString(formatSection.toString(), formatKey.toString(), QStringLiteral("fail")) !=
        formatValue)
        loadFallback(bytes);
    else
        reportBlanked(blanked);
    return true;
}

bool IniDocument::save() {
    writeString(formatSection.toString(), formatKey.toString(), formatValue.toString());
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("No file was opened to save to.");
        return false;
    }
    if (m_unreadable) {
        m_error = QStringLiteral("%1 could not be read, so it is not overwritten.").arg(m_path);
        return false;
    }
    // Compared as it is written: a file that would come out the same is left in place, so that
    // programs on other PCs that watch it see no replacement.
    QFile old(m_path);
    const bool existed = old.open(QIODevice::ReadOnly);
    bool same = existed;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    // A file that exists keeps its mode (the save file takes it over); a new one that holds
    // secrets is for its owner and group alone.
    if (!existed && m_newFile == NewFile::Private)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup);
    QByteArray chunk;
    chunk.reserve(writeChunk + 4096);
    const auto flush = [&] {
        if (same)
            same = old.read(chunk.size()) == chunk;
        const bool written = file.write(chunk) == chunk.size();
        chunk.resize(0); // keeps the buffer for the next piece
        return written;
    };
    bool written = true;
    m_lines.forEachUtf8([&](QByteArrayView line) {
        if (!written)
            return;
        chunk.append(line);
        chunk.append("\r\n");
        if (chunk.size() >= writeChunk)
            written = flush();
    });
    if (written)
        written = flush();
    if (written && same && old.atEnd()) {
        file.cancelWriting();
        return true;
    }
    // Without a commit the temporary file goes away and the old file stays as it was.
    if (!written || !file.commit()) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

void IniDocument::clear() { m_lines.clear(); }

void IniDocument::addLine(const QString& text) { m_lines.append(documentLine(text)); }

void IniDocument::setLine(int n, const QString& text) {
    m_lines.set(n, withBlanksForLineBreaks(text));
}

void IniDocument::insertLine(int n, const QString& text) { m_lines.insert(n, documentLine(text)); }

bool IniDocument::readValue(const QString& section, const QString& key, QString& value) const {
    return m_lines.value(section, key, value);
}

bool IniDocument::writeValue(const QString& section, const QString& key, const QString& value) {
    if (hasLineBreakOrNul(section) || !isAcceptedKey(key))
        return false;
    m_lines.setValue(section, key, withBlanksForLineBreaks(value));
    return true;
}

bool IniDocument::readBool(const QString& section, const QString& key, bool defaultValue) const {
    QString value;
    return readValue(section, key, value) ? inivalue::toBool(value) : defaultValue;
}

int32_t IniDocument::readInteger(const QString& section, const QString& key,
                                 int32_t defaultValue) const {
    QString text;
    int32_t value = 0;
    if (readValue(section, key, text) && inivalue::toInteger(text, value))
        return value;
    return defaultValue;
}

int32_t IniDocument::readHex(const QString& section, const QString& key,
                             int32_t defaultValue) const {
    return readInteger(section, key, defaultValue);
}

QString IniDocument::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    QString value;
    return readValue(section, key, value) ? value : defaultValue;
}

bool IniDocument::writeBool(const QString& section, const QString& key, bool value) {
    return writeValue(section, key, inivalue::fromBool(value));
}

bool IniDocument::writeInteger(const QString& section, const QString& key, int32_t value) {
    return writeValue(section, key, inivalue::fromInteger(value));
}

bool IniDocument::writeHex(const QString& section, const QString& key, int32_t value) {
    return writeValue(section, key, inivalue::fromHex(value));
}

bool IniDocument::writeString(const QString& section, const QString& key, const QString& value) {
    return writeValue(section, key, value);
}

bool IniDocument::update(const QString& path, const std::function<void(IniDocument&)>& edit,
                         QString* error, NewFile newFile) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const FileLock lock(path);
    if (!lock.isLocked())
        return fail(lock.errorString());
    IniDocument document;
    document.setNewFile(newFile);
    if (!document.open(path) && document.m_unreadable)
        return fail(document.errorString());
    edit(document);
    if (!document.save())
        return fail(document.errorString());
    return true;
}

int IniDocument::loadLines(const QByteArray& bytes) {
    // Lines are split on the bytes CR and LF before decoding. Most lines are kept as the bytes
    // read; only a line that a save would not write back byte for byte is decoded and converted.
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    m_lines.startFile(bytes);
    int blanked = 0;
    const char* p = begin;
    while (p < end) {
        const char* const start = p;
        uint64_t passedBits = 0; // the bytes passed, or-ed: a top bit set means beyond ASCII
        bool nul = false;
        while (p < end) {
            // Eight bytes at a time up to the first control character.
            if (end - p >= 8) {
                const uint64_t word = loadWord(p);
                const uint64_t controls = controlBytes(word);
                if (controls == 0) {
                    passedBits |= word;
                    p += 8;
                    continue;
                }
                const int passed = std::countr_zero(controls) / 8;
                passedBits |= word & ((uint64_t{1} << (8 * passed)) - 1);
                p += passed;
            }
            const auto c = static_cast<uint8_t>(*p);
            if (c == '\r' || c == '\n')
                break;
            passedBits |= c;
            nul = nul || c == 0;
            ++p;
        }
        const QByteArrayView raw(start, p - start);
        if (p < end) {
            // Past the CR or LF, and in one step past both of a CR LF.
            ++p;
            if (p < end && p[-1] == '\r' && *p == '\n')
                ++p;
        }
        const QByteArrayView kept = withoutLeadingBlankBytes(raw);
        if (!nul && ((passedBits & highBits) == 0 || isWellFormedUtf8(kept))) {
            if (!kept.isEmpty())
                m_lines.appendFromFile(kept.data() - begin, kept.size());
            continue;
        }
        // An overlong UTF-8 form can decode to a line break: it becomes a blank so that the next
        // save cannot split the line.
        bool changed = false;
        const QString line = documentLine(zvutf8::utf8tounicode(raw.toByteArray()), &changed);
        blanked += changed ? 1 : 0;
        if (!line.isEmpty())
            m_lines.append(line);
    }
    m_lines.squeeze();
    return blanked;
}

void IniDocument::loadFallback(const QByteArray& bytes) {
    m_lines.clear();
    qsizetype droppedBytes = 0;
    int blanked = 0;
    for (const QString& text : fallbackLines(bytes, &droppedBytes)) {
        bool changed = false;
        m_lines.append(documentLine(text, &changed));
        blanked += changed ? 1 : 0;
    }
    m_lines.squeeze();
    if (droppedBytes > 0)
        qCWarning(lcIni).noquote()
            << QStringLiteral("%1 ends in half a UTF-16 character; its last byte is dropped.")
                   .arg(m_path);
    reportBlanked(blanked);
}

void IniDocument::reportBlanked(int lines) const {
    if (lines > 0)
        qCWarning(lcIni).noquote()
            << QStringLiteral("%1: %2 line(s) held NUL, a line break or bytes that are no "
                              "UTF-8; they read as blanks.")
                   .arg(m_path)
                   .arg(lines);
}

namespace inivalue {

namespace {

int digitValue(QChar c, int base) {
    const int digit = hexDigitValue(c.unicode());
    return digit < base ? digit : -1;
}

} // namespace

bool toInteger(const QString& text, int32_t& value) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < size && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < size && text.at(i) == u'0' &&
               (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= size)
        return false;
    // Hexadecimal is a 32-bit pattern (so what writeHex wrote comes back); decimal a signed value.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text.at(i), base);
        if (digit < 0)
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (magnitude > limit)
            return false;
    }
    auto bits = static_cast<uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

bool toBool(const QString& text) {
    return text == u"true" || text == u"True" || text == u"TRUE" || text == u"1" || text == u"-1";
}

QString fromBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString fromHex(int32_t value) {
    return QStringLiteral("0x") +
           QString::number(static_cast<uint32_t>(value), 16).rightJustified(8, u'0').toUpper();
}

QString fromInteger(int32_t value) { return QString::number(value); }

} // namespace inivalue

QStringList IniDocument::lines() const {
    QStringList result;
    result.reserve(lineCount());
    for (int n = 0; n < lineCount(); ++n)
        result.append(line(n));
    return result;
}
