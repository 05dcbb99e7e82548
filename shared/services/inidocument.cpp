#include "shared/services/inidocument.h"

#include "shared/services/filelock.h"
#include "shared/model/hexdigit.h"
#include "shared/services/inifallback.h"
#include "shared/services/zvutf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>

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

QString withBlanksForLineBreaks(QString text) {
    for (QChar& c : text) {
        if (breaksLines(c))
            c = u' ';
    }
    return text;
}

bool isAcceptedKey(const QString& key) {
    if (hasLineBreakOrNul(key) || key.contains(u'=') || key.startsWith(u'['))
        return false;
    return key.isEmpty() || !isLeadingBlank(key.at(0));
}

// Files are written in pieces of this size, so a large setup file never sits in memory twice.
constexpr qsizetype writeChunk = 1 << 16;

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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_unreadable = true;
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    loadLines(bytes);
    const bool richText = m_lines.at(0).mid(2, 3) == u"rtf";
    if (richText || readString(formatSection.toString(), formatKey.toString(),
                               QStringLiteral("fail")) != formatValue)
        loadFallback(bytes);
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
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    QByteArray chunk;
    chunk.reserve(writeChunk + 4096);
    const auto flush = [&] {
        const bool written = file.write(chunk) == chunk.size();
        chunk.resize(0); // keeps the buffer for the next piece
        return written;
    };
    bool written = true;
    for (const QString& line : m_lines.allLines()) {
        chunk += zvutf8::unicodetoutf8(line);
        chunk += "\r\n";
        if (chunk.size() >= writeChunk && !(written = flush()))
            break;
    }
    if (written)
        written = flush();
    // Without a commit the temporary file goes away and the old file stays as it was.
    if (!written || !file.commit()) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

void IniDocument::clear() { m_lines.clear(); }

void IniDocument::addLine(const QString& text) {
    m_lines.append(withBlanksForLineBreaks(withoutLeadingBlanks(text)));
}

void IniDocument::setLine(int n, const QString& text) {
    m_lines.set(n, withBlanksForLineBreaks(text));
}

void IniDocument::insertLine(int n, const QString& text) {
    m_lines.insert(n, withBlanksForLineBreaks(withoutLeadingBlanks(text)));
}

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
                         QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const FileLock lock(path);
    if (!lock.isLocked())
        return fail(lock.errorString());
    IniDocument document;
    if (!document.open(path) && document.m_unreadable)
        return fail(document.errorString());
    edit(document);
    if (!document.save())
        return fail(document.errorString());
    return true;
}

void IniDocument::loadLines(const QByteArray& bytes) {
    // Lines are split on the bytes CR and LF before decoding, and empty lines are dropped.
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        // An overlong UTF-8 form can decode to a line break: addLine turns it into a blank so
        // that the next save cannot split the line.
        if (i > start)
            addLine(zvutf8::utf8tounicode(bytes.mid(start, i - start)));
        start = i + 1;
    }
}

void IniDocument::loadFallback(const QByteArray& bytes) {
    m_lines.clear();
    for (const QString& line : fallbackLines(bytes))
        addLine(line);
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
