/*
 * Moves a zvdevice record to and from its section of the setup file by one table that pairs each
 * key with a byte offset, a number form and a default. The table is built on first use and then
 * shared by the writer and the reader, so both agree on keys and offsets. writedevice derives the
 * section from the record's own cc and devnr, while readdevice takes the section from its caller.
 * A field missing from the table is not written and comes back as 255 in each byte.
 */
#include "shared/link/setupdevicerecord.h"

#include "shared/link/setupfields.h"
#include "shared/link/setupindex.h"
#include "shared/model/deviceid.h"

namespace setupfile {

namespace {

// The fields in the order the writer writes them.
const FieldTable& deviceFields() {
    static const FieldTable fields = [] {
        FieldTable t;
        const auto add = [&](const QString& key, size_t offset, FieldForm form,
                             WriteRule rule = WriteRule::Always) {
            // The defaults match the fill of 255 that readdevice starts from: 255 for a byte,
            // 65535 for a word, and -1 for 32 bits, whose four bytes are all FF. In this table
            // only Flag departs from that, so an absent sendfast or recfast reads 1.
            int32_t fallback = form == FieldForm::Word ? 65535 : 255;
            if (form == FieldForm::Integer || form == FieldForm::Hex)
                fallback = -1;
            else if (form == FieldForm::Flag)
                fallback = 1;
            t.push_back({key, static_cast<uint16_t>(offset), form, fallback, rule});
        };
        const auto byte = [&](const char* key, size_t offset) {
            add(QString::fromLatin1(key), offset, FieldForm::Byte);
        };
        const auto indexed = [](const char* key, int i) {
            return QString::fromLatin1(key) + QString::number(i);
        };
        byte("cc", offsetof(zvdevice, cc));
        add(QStringLiteral("devnr"), offsetof(zvdevice, devnr), FieldForm::Word);
        byte("typ", offsetof(zvdevice, typ));
        byte("cctyp", offsetof(zvdevice, cctyp));
        byte("devbefore", offsetof(zvdevice, devbefore));
        byte("dir", offsetof(zvdevice, dir));
        byte("homepos", offsetof(zvdevice, homepos));
        byte("traffic", offsetof(zvdevice, traffic));
        byte("equiped", offsetof(zvdevice, equiped));
        byte("oben", offsetof(zvdevice, oben));
        add(QStringLiteral("dist"), offsetof(zvdevice, dist), FieldForm::Word);
        for (int i = 0; i < 3; ++i) {
            const auto slot = static_cast<size_t>(i);
            add(indexed("sendcmd", i), offsetof(zvdevice, sendcmd) + slot, FieldForm::Byte);
            add(indexed("dial", i), offsetof(zvdevice, dial) + slot, FieldForm::Byte);
            // Entries are two bytes wide, so RSBdelay2 lies 4 bytes behind RSBdelay0; the other
            // fields of this loop are single bytes and step by `slot` alone.
            add(indexed("RSBdelay", i), offsetof(zvdevice, RSBdelay) + 2 * slot, FieldForm::Word);
            add(indexed("brakeswitch", i), offsetof(zvdevice, brakeswitch) + slot, FieldForm::Byte);
            add(indexed("sendsecmode", i), offsetof(zvdevice, sendsecmode) + slot, FieldForm::Byte);
            add(indexed("sendsecakt", i), offsetof(zvdevice, sendsecakt) + slot, FieldForm::Byte);
        }
        byte("sendrfid", offsetof(zvdevice, sendrfid));
        add(QStringLiteral("defkurzwahl"), offsetof(zvdevice, defkurzwahl), FieldForm::Integer);
        // Entries are four bytes wide, so kurzwahl3 lies 12 bytes behind kurzwahl0. An entry of -1
        // with no key in the section equals the default and is not written; one set back to -1
        // after holding a number differs from the section and is.
        for (int i = 0; i < 10; ++i)
            add(indexed("kurzwahl", i), offsetof(zvdevice, kurzwahl) + 4 * static_cast<size_t>(i),
                FieldForm::Hex, WriteRule::WhenChanged);
        byte("brakedev", offsetof(zvdevice, brakedev));
        byte("neighbordev", offsetof(zvdevice, neighbordev));
        byte("neighborzone", offsetof(zvdevice, neighborzone));
        byte("slots", offsetof(zvdevice, slots));
        byte("umlgrund", offsetof(zvdevice, umlgrund));
        add(QStringLiteral("umldest"), offsetof(zvdevice, umldest), FieldForm::Hex);
        byte("kv", offsetof(zvdevice, kv));
        byte("aks", offsetof(zvdevice, aks));
        byte("recrfid", offsetof(zvdevice, recrfid));
        byte("returntime", offsetof(zvdevice, returntime));
        byte("userstate", offsetof(zvdevice, userstate));
        byte("recsecmode", offsetof(zvdevice, recsecmode));
        byte("recsecakt", offsetof(zvdevice, recsecakt));
        byte("gruppe", offsetof(zvdevice, gruppe));
        add(QStringLiteral("sendfast"), offsetof(zvdevice, sendfast), FieldForm::Flag);
        add(QStringLiteral("recfast"), offsetof(zvdevice, recfast), FieldForm::Flag);
        byte("sprio", offsetof(zvdevice, sprio));
        byte("rprio", offsetof(zvdevice, rprio));
        byte("wendedev", offsetof(zvdevice, wendedev));
        byte("saugrs", offsetof(zvdevice, saugrs));
        byte("blasrs", offsetof(zvdevice, blasrs));
        // A flat array of four bytes per motor: motor 2, byte 3 has the key motpar23 and the
        // offset 4 * 2 + 3 = 11. Both indexes stay below 10, so two digits name an entry without
        // ambiguity.
        for (int motor = 0; motor < 8; ++motor) {
            for (int b = 0; b < 4; ++b)
                add(QStringLiteral("motpar%1%2").arg(motor).arg(b),
                    offsetof(zvdevice, motpar) + static_cast<size_t>(4 * motor + b),
                    FieldForm::Byte, WriteRule::WhenChanged);
        }
        byte("errorstrat", offsetof(zvdevice, errorstrat));
        byte("NT", offsetof(zvdevice, NT));
        byte("emptydev", offsetof(zvdevice, emptydev));
        byte("ventilation", offsetof(zvdevice, ventilation));
        add(QStringLiteral("tbhsoll"), offsetof(zvdevice, tbhsoll), FieldForm::Word);
        add(QStringLiteral("version"), offsetof(zvdevice, version), FieldForm::Hex);
        return t;
    }();
    return fields;
}

// The section follows from the record alone: devnr is split into zone and address, and cc comes
// from its own field. A record whose cc or devnr was changed is therefore written to another
// section, and the former one keeps its keys.
QString sectionOf(const zvdevice& record) {
    return sectionname(record.cc, deviceZone(record.devnr), deviceAddress(record.devnr));
}

} // namespace

void writedevice(IniDocument& setup, const zvdevice& record) {
    writeFields(setup, sectionOf(record), deviceFields(),
                reinterpret_cast<const std::byte*>(&record));
}

zvdevice readdevice(const IniDocument& setup, const QString& section) {
    // The fill has to come before readFields, which sets just the bytes the table names; the spare
    // bytes keep 255 this way. The cc and devnr of the result come from the keys in the section,
    // not from the section's name.
    auto record = filledRecord<zvdevice>(255);
    readFields(setup, section, deviceFields(), reinterpret_cast<std::byte*>(&record));
    return record;
}

} // namespace setupfile
