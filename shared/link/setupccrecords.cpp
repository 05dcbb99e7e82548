/*
 * Moves central-control and zone records between memory and sections of the setup document. One
 * field table per record type gives each key its byte offset, form and default, and drives both
 * reading and writing, so that a field added there is covered in both directions. Writers derive
 * the section name from the record's own numbers; readers are given the section and start from a
 * record filled with 255.
 */
#include "shared/link/setupccrecords.h"

#include "shared/link/setupfields.h"
#include "shared/link/setupindex.h"
#include "shared/model/deviceid.h"
#include "shared/services/zv20fkts.h"

#include <utility>

namespace setupfile {

namespace {

// As the second blower's type, this value means that the zone has no second blower.
constexpr uint8_t noBlower = 255;

const QString& typKey() {
    static const QString key = QStringLiteral("typ");
    return key;
}

// The offset is kept in 16 bits, so a field must start within the first 64 KiB of its record.
SetupField byteField(const char* key, size_t offset, int32_t fallback = 255,
                     WriteRule rule = WriteRule::Always) {
    return {QString::fromLatin1(key), static_cast<uint16_t>(offset), FieldForm::Byte, fallback,
            rule};
}

const FieldTable& ccFields() {
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even when several threads arrive together.
    static const FieldTable fields = [] {
        FieldTable t;
        t.push_back(byteField("cc", offsetof(zvCC, cc)));
        // The 16 zone entries are consecutive bytes: i = 15 is stored 15 bytes after the start of
        // the array.
        for (int i = 0; i < 16; ++i)
            t.push_back({QStringLiteral("zone") + TZV20Fkts::inttostrfill(i, 3),
                         static_cast<uint16_t>(offsetof(zvCC, zone) + i), FieldForm::Byte, 255});
        // A default other than 255, as with the zeros below, is what a record gets when its
        // section lacks the key.
        t.push_back(byteField("digits", offsetof(zvCC, digits), 6));
        t.push_back(byteField("tranfra", offsetof(zvCC, tranfra)));
        t.push_back(byteField("menulang", offsetof(zvCC, menulang)));
        t.push_back(byteField("statlang", offsetof(zvCC, statlang), 0));
        t.push_back(byteField("powermax", offsetof(zvCC, powermax), 0));
        t.push_back(byteField("emptymode", offsetof(zvCC, emptymode)));
        t.push_back(byteField("relaisdev", offsetof(zvCC, relaisdev)));
        t.push_back(byteField("relaisaks", offsetof(zvCC, relaisaks)));
        t.push_back(byteField("masterccrs", offsetof(zvCC, masterccrs)));
        t.push_back(byteField("rssb", offsetof(zvCC, rssb)));
        t.push_back(byteField("alarmrs", offsetof(zvCC, alarmrs), 0));
        t.push_back(byteField("alarmrx", offsetof(zvCC, alarmrx)));
        t.push_back(byteField("feuerrs", offsetof(zvCC, feuerrs), 0));
        t.push_back(byteField("feuerrx", offsetof(zvCC, feuerrx)));
        t.push_back(byteField("prtprot", offsetof(zvCC, prtprot)));
        t.push_back(byteField("prtendlos", offsetof(zvCC, prtendlos)));
        t.push_back(byteField("prtzeilen", offsetof(zvCC, prtzeilen)));
        t.push_back(byteField("historyon", offsetof(zvCC, historyon)));
        t.push_back(byteField("canlong", offsetof(zvCC, canlong)));
        // The one entry here marked Never: it is in the table for readcc, not for writecc.
        t.push_back(byteField("statbycc", offsetof(zvCC, statbycc), 255, WriteRule::Never));
        return t;
    }();
    return fields;
}

// One blower's fields; the second blower's keys end in "1" and sit one byte after the first's.
void addBlower(FieldTable& t, int blower) {
    const QString suffix = blower == 0 ? QString() : QStringLiteral("1");
    // The second blower's fields form a group, which writezone switches on or off as a whole.
    const WriteRule rule = blower == 0 ? WriteRule::Always : WriteRule::WithGroup;
    const auto field = [&](const char* key, size_t offset, FieldForm form, int32_t fallback) {
        t.push_back({QString::fromLatin1(key) + suffix, static_cast<uint16_t>(offset), form,
                     fallback, rule});
    };
    // Relies on the layout of zvZone: each one-byte field of the second blower must directly
    // follow its counterpart. "blowertyp" becomes "blowertyp1" at offset + 1, so inserting a
    // member between the two would make the key address the wrong byte.
    const size_t bytes = static_cast<size_t>(blower);
    field("blowertyp", offsetof(zvZone, blowertyp) + bytes, FieldForm::Byte, 255);
    field("blowerdev", offsetof(zvZone, blowerdev) + bytes, FieldForm::Byte, 255);
    field("blowerGU", offsetof(zvZone, blowerGU) + bytes, FieldForm::Byte, 255);
    field("blowercap", offsetof(zvZone, blowercap) + bytes, FieldForm::Byte, 255);
    field("phasenwd", offsetof(zvZone, phasenwd) + bytes, FieldForm::Byte, 255);
    field("speed", offsetof(zvZone, speed) + bytes, FieldForm::Byte, 255);
    field("blowerMZ", offsetof(zvZone, blowerMZ) + bytes, FieldForm::Byte, 255);
    field("blowermotnr", offsetof(zvZone, blowermotnr) + bytes, FieldForm::Byte, 255);
    field("frequenz", offsetof(zvZone, frequenz) + bytes, FieldForm::Byte, 255);
    // The two times are 32-bit values, so the second blower's lie 4 bytes after the first's
    // instead of 1.
    const size_t words = sizeof(int32_t) * bytes;
    field("blowernachlzeit", offsetof(zvZone, blowernachlzeit) + words, FieldForm::Integer, 65535);
    field("blowerauszeit", offsetof(zvZone, blowerauszeit) + words, FieldForm::Integer, 65535);
}

const FieldTable& zoneFields() {
    static const FieldTable fields = [] {
        FieldTable t;
        t.push_back(byteField("cc", offsetof(zvZone, cc)));
        t.push_back(byteField("zone", offsetof(zvZone, zone)));
        t.push_back(byteField("segnr", offsetof(zvZone, segnr)));
        t.push_back(byteField("rootdev", offsetof(zvZone, rootdev)));
        addBlower(t, 0);
        addBlower(t, 1);
        const auto add = [&](const char* key, size_t offset, FieldForm form, int32_t fallback) {
            t.push_back({QString::fromLatin1(key), static_cast<uint16_t>(offset), form, fallback});
        };
        add("rauszeit", offsetof(zvZone, rauszeit), FieldForm::Integer, 65535);
        add("suchzeit", offsetof(zvZone, suchzeit), FieldForm::Integer, 65535);
        // The default -1 has all bits set, which matches the 255 that readzone puts into the
        // record beforehand.
        add("lumpdest", offsetof(zvZone, lumpdest), FieldForm::Hex, -1);
        add("glumpdest", offsetof(zvZone, glumpdest), FieldForm::Hex, -1);
        add("fixdest1", offsetof(zvZone, fixdest1), FieldForm::Hex, -1);
        add("fixdest2", offsetof(zvZone, fixdest2), FieldForm::Hex, -1);
        // At least one entry must name std::pair, because the list's element type is deduced from
        // it; bare braces alone give no type.
        for (const auto& [key, offset] : {std::pair{"MCanz", offsetof(zvZone, MCanz)},
                                          {"MCzeit", offsetof(zvZone, MCzeit)},
                                          {"MCmax", offsetof(zvZone, MCmax)},
                                          {"MCoverbook", offsetof(zvZone, MCoverbook)},
                                          {"fahrroutine", offsetof(zvZone, fahrroutine)},
                                          {"Aerror", offsetof(zvZone, Aerror)},
                                          {"Berror", offsetof(zvZone, Berror)},
                                          {"Cerror", offsetof(zvZone, Cerror)},
                                          {"Derror", offsetof(zvZone, Derror)},
                                          {"Eerror", offsetof(zvZone, Eerror)},
                                          {"Perror", offsetof(zvZone, Perror)}})
            t.push_back(byteField(key, offset));
        return t;
    }();
    return fields;
}

} // namespace

void writecc(IniDocument& setup, const zvCC& record) {
    // The section follows record.cc, so a record with a changed number goes to another section,
    // and the one under the old number is not touched here.
    const QString section = sectionname(record.cc, 0, 0);
    // Written separately because the table has no entry for it; the constant is used whatever
    // record.typ holds.
    setup.writeInteger(section, typKey(), ccNodeType);
    writeFields(setup, section, ccFields(), reinterpret_cast<const std::byte*>(&record));
}

zvCC readcc(const IniDocument& setup, const QString& section) {
    // The fill comes first so that bytes without a table entry have a defined value; done after
    // readFields it would wipe out what was read.
    auto record = filledRecord<zvCC>(255);
    record.typ = ccNodeType;
    // The number in record.cc comes from the key "cc" and not from the section's name; without
    // that key it is 255, and a later writecc would use that number for its section.
    readFields(setup, section, ccFields(), reinterpret_cast<std::byte*>(&record));
    return record;
}

void writezone(IniDocument& setup, const zvZone& record) {
    // The zone number and the head address set this section apart from the central control's own,
    // which uses 0 for both.
    const QString section = sectionname(record.cc, record.zone, zoneHeadAddress);
    setup.writeInteger(section, typKey(), zoneNodeType);
    // The last argument tells whether the second blower's group is written: type 255 gives false,
    // any other type true. Where those keys are absent, reading yields type 255 again, so a zone
    // without a second blower stays one.
    writeFields(setup, section, zoneFields(), reinterpret_cast<const std::byte*>(&record),
                record.blowertyp1 != noBlower);
}

zvZone readzone(const IniDocument& setup, const QString& section) {
    auto record = filledRecord<zvZone>(255);
    record.typ = zoneNodeType;
    // Both times of an absent second blower become 65535 here, replacing the fill, since Integer
    // fields have their own default.
    readFields(setup, section, zoneFields(), reinterpret_cast<std::byte*>(&record));
    return record;
}

} // namespace setupfile
