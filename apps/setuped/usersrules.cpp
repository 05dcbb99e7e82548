/*
 * Turns the stored numbers of a user's fields into cell texts and back, mostly in pairs of a show
 * and a parse function that share the same constants and language text numbers. Numeric texts go
 * through decimal or hexadecimal, which refuse bad input, and the caller then puts in the value
 * that means nothing chosen. Language texts are read back by comparing them with the current ones,
 * so showing and parsing must use the same language. The functions keep no state between calls.
 */
#include "apps/setuped/usersrules.h"

#include "apps/setuped/devicecache.h"
#include "apps/setuped/userscolumns.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace usersrules {

namespace {

// The numeric parsers do not test for this text: the dashes simply fail to read as a number and so
// give the value for nothing chosen.
const QString nothing = QStringLiteral("---");

constexpr uint32_t zoneDest = 0xFC000000;
constexpr uint32_t zoneGroupDest = 0xFD000000;
constexpr uint32_t twelveBits = 0xFFF;
// All twelve bits set, so an unreadable field fills its own place and cannot spill into the
// neighbouring one.
constexpr int notAField = 4095;
constexpr uint32_t anyDestination = 0x00FFFFFF;
constexpr uint8_t highestMz = 9;
constexpr int mzStopBits = 8;
constexpr int secrecModes = 6;
constexpr uint8_t noByte = 255;
constexpr uint16_t noWord = 65535;

// The redirection conditions by their language texts.
constexpr std::array<std::pair<uint8_t, int>, 4> umlgrundTexts = {{
    {64, userstexts::firstUmlgrund},
    {1, userstexts::firstUmlgrund + 1},
    {2, userstexts::firstUmlgrund + 2},
    {4, userstexts::firstUmlgrund + 3},
}};

std::optional<int> decimal(const QString& text, int highest) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > highest)
        return std::nullopt;
    return value;
}

// Up to eight significant hexadecimal digits, as the 32 bits of a field.
std::optional<int32_t> hexadecimal(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // toULongLong alone would also take a sign, a 0x prefix or surrounding spaces; this check
    // refuses them.
    const bool digitsOnly = std::ranges::all_of(
        text, [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); });
    if (!ok || !digitsOnly || value > 0xFFFFFFFFull)
        return std::nullopt;
    // The bits are kept, not the sign: "FFFFFFFF" gives -1, the same value the callers use for
    // unreadable text.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

QString hex(uint32_t value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QChar(u'0')).toUpper();
}

uint32_t field12(const QString& digits) {
    return static_cast<uint32_t>(decimal(digits, notAField).value_or(notAField));
}

} // namespace

QString desttext(int32_t dest) {
    const auto value = static_cast<uint32_t>(dest);
    // 0xFC000005 shows as "Z5"; 0xFD00C003 has zone 0x00C and group 3 and shows as "Z012W003".
    switch (value >> 24) {
    case zoneDest >> 24:
        return u'Z' + QString::number(value & twelveBits);
    case zoneGroupDest >> 24:
        return u'Z' + TZV20Fkts::inttostrfill(static_cast<int32_t>((value >> 12) & twelveBits), 3) +
               u'W' + TZV20Fkts::inttostrfill(static_cast<int32_t>(value & twelveBits), 3);
    default:
        return hex(value, 1);
    }
}

int32_t parsedest(const QString& text) {
    // The size test must come before text[4] is read. The W counts only at index 4, so the zone
    // needs three digits: "Z012W003" gives 0xFD00C003, while "Z12W3" is taken as a plain zone,
    // whose "12W" does not read, and gives 0xFC000FFF.
    if (text.startsWith(u'Z') && text.size() >= 5 && text[4] == u'W') {
        const uint32_t zone = field12(text.mid(1, 3));
        const uint32_t group = field12(text.mid(5, 3));
        return static_cast<int32_t>(zoneGroupDest | zone << 12 | group);
    }
    if (text.startsWith(u'Z'))
        return static_cast<int32_t>(zoneDest | field12(text.mid(1, 3)));
    return hexadecimal(text).value_or(-1);
}

QString stationname(uint16_t device, uint8_t cc, const DeviceCache& cache) {
    QString name;
    for (int n = 0; n < cache.cachecount(); ++n) {
        const zvdevice entry = cache.getcacheddevice(n);
        if (entry.cc == cc && entry.devnr == device)
            name = TZV20Fkts::devstring(entry);
    }
    if (!name.isEmpty())
        return name;
    const uint8_t address = device & 0xFF;
    if (address & 0x80)
        return nothing;
    return QStringLiteral("Z??? S") + QString::number(address);
}

QString mztext(uint8_t mz) { return mz <= highestMz ? u'M' + QString::number(mz) : nothing; }

uint8_t parsemz(const QString& text) {
    // The first character is skipped unchecked: "M7" gives 7, while "---" leaves "--" and gives
    // 255.
    return static_cast<uint8_t>(decimal(text.mid(1, 2), noByte).value_or(noByte));
}

QString mzstoptext(uint8_t mzstop, const TLanguage& language) {
    // 255 has every bit set, so without this test it would show the text of bit 0.
    if (mzstop == noByte)
        return nothing;
    for (int k = 0; k < mzStopBits; ++k) {
        if (mzstop & (1 << k))
            return language.gettext(userstexts::firstMzStop + k);
    }
    return nothing;
}

uint8_t parsemzstop(const QString& text, const TLanguage& language) {
    for (int k = 0; k < mzStopBits; ++k) {
        if (text == language.gettext(userstexts::firstMzStop + k))
            return static_cast<uint8_t>(1 << k);
    }
    return 0;
}

QString umlgrundtext(uint8_t umlgrund, const TLanguage& language) {
    // Whole values are compared, not bits: 3 is not in the table and shows "---".
    for (const auto& [value, number] : umlgrundTexts) {
        if (value == umlgrund)
            return language.gettext(number);
    }
    return nothing;
}

uint8_t parseumlgrund(const QString& text, const TLanguage& language) {
    for (const auto& [value, number] : umlgrundTexts) {
        if (text == language.gettext(number))
            return value;
    }
    return 0;
}

QString umlzieltext(int32_t umlziel) {
    const auto value = static_cast<uint32_t>(umlziel);
    if ((value & anyDestination) == anyDestination)
        return nothing;
    return hex(value, 6);
}

// Text that does not read gives -1; its low 24 bits are all set, so umlzieltext shows it as "---"
// again.
int32_t parseumlziel(const QString& text) { return hexadecimal(text).value_or(-1); }

QString bytetext(uint8_t value) {
    return value == noByte ? nothing : TZV20Fkts::inttostrfill(value, 2);
}

uint8_t parsebyte(const QString& text) {
    return static_cast<uint8_t>(decimal(text, noByte).value_or(noByte));
}

QString accesstext(uint16_t access) {
    return access == noWord ? nothing : TZV20Fkts::inttostrfill(access, 4);
}

uint16_t parseaccess(const QString& text) {
    return static_cast<uint16_t>(decimal(text, noWord).value_or(noWord));
}

QString secrectext(uint8_t secrec, const TLanguage& language) {
    if (secrec >= 1 && secrec <= secrecModes)
        return language.gettext(userstexts::secrecBefore + secrec);
    return nothing;
}

uint8_t parsesecrec(const QString& text, const TLanguage& language) {
    for (int n = 1; n <= secrecModes; ++n) {
        if (text == language.gettext(userstexts::secrecBefore + n))
            return static_cast<uint8_t>(n);
    }
    return 0;
}

// Building the lists with the show functions makes each choice exactly the text the matching parse
// function recognises.
QStringList fixedchoices(int column, const TLanguage& language) {
    QStringList choices;
    switch (column) {
    case userscolumns::Mz:
        for (uint8_t mz = 0; mz <= highestMz; ++mz)
            choices << mztext(mz);
        break;
    case userscolumns::MzStop:
        for (int k = 0; k < mzStopBits; ++k)
            choices << mzstoptext(static_cast<uint8_t>(1 << k), language);
        break;
    case userscolumns::Umlgrund:
        for (const auto& [value, number] : umlgrundTexts)
            choices << umlgrundtext(value, language);
        break;
    case userscolumns::Secrec:
        for (int n = 1; n <= secrecModes; ++n)
            choices << secrectext(static_cast<uint8_t>(n), language);
        break;
    default:
        break;
    }
    return choices;
}

} // namespace usersrules
