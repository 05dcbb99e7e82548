/*
 * Builds the names of the node sections and keeps the numbered list of them in the index section.
 * The list has no stored length: writedevindex puts "End" behind each entry it sets, and the
 * readers walk from entry 1 until they meet it. An absent entry also reads "End", so the walks
 * stop in an empty file too.
 */
#include "shared/link/setupindex.h"

#include "shared/model/deviceid.h"
#include "shared/services/zv20fkts.h"

namespace setupfile {

namespace {

// Addresses from here on have names of their own (slave CC, programmer, PC side, GU, zone head).
constexpr uint8_t firstSpecialAddress = slaveCcAddress;

const QString& indexSection() {
    static const QString name = deviceIndexSection.toString();
    return name;
}

QString indexKey(int n) { return QStringLiteral("Dev") + TZV20Fkts::inttostrfill(n, 4); }

} // namespace

// For cc 1 and zone 2, number 5 gives DevCC01Z002S005, 130 gives DevCC01Z002W002 and 254 gives
// DevCC01Z002D254. Diverter 130 is shown as 130 & 0x7F = 2, so just the letter tells it from
// number 2.
QString sectionname(uint8_t cc, uint8_t zone, uint8_t number) {
    QChar letter = u'S';
    int shown = number;
    if (number >= firstSpecialAddress) {
        letter = u'D';
    } else if (isDiverterAddress(number)) {
        letter = u'W';
        shown = number & 0x7F;
    }
    return QStringLiteral("DevCC") + TZV20Fkts::inttostrfill(cc, 2) + u'Z' +
           TZV20Fkts::inttostrfill(zone, 3) + letter + TZV20Fkts::inttostrfill(shown, 3);
}

void writesetupversion(IniDocument& setup) {
    setup.writeInteger(indexSection(), QStringLiteral("Typ"), setupVersion);
}

int32_t readsetupversion(const IniDocument& setup) {
    return setup.readInteger(indexSection(), QStringLiteral("Typ"), setupVersion);
}

// Entries must be written in ascending order: setting entry 3 puts "End" into Dev0004, so going
// back to an earlier entry cuts off the list behind it.
void writedevindex(IniDocument& setup, const QString& section, int n) {
    setup.writeString(indexSection(), indexKey(n), section);
    setup.writeString(indexSection(), indexKey(n + 1), indexEnd.toString());
}

QString readdevindex(const IniDocument& setup, int n) {
    return setup.readString(indexSection(), indexKey(n), indexEnd.toString());
}

// Three listed sections give 4, which is also the number to pass to writedevindex to append the
// next one.
int devindexcount(const IniDocument& setup) {
    int n = 1;
    while (readdevindex(setup, n) != indexEnd)
        ++n;
    return n;
}

bool devindexcontains(const IniDocument& setup, const QString& section) {
    for (int n = 1;; ++n) {
        const QString entry = readdevindex(setup, n);
        // Tested before the comparison, so "End" itself is never found as a section.
        if (entry == indexEnd)
            return false;
        if (entry == section)
            return true;
    }
}

int32_t readsectiontyp(const IniDocument& setup, const QString& section) {
    return setup.readInteger(section, QStringLiteral("typ"), 0);
}

} // namespace setupfile
