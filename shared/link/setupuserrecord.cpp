/*
 * Reads and writes a system user, one section per user number. Unlike a plain byte record, the
 * user holds strings, so each key is handled by name here instead of through a field table. The
 * `usrnr` key inside the section proves that it belongs to the user asked for, and readuser stops
 * early if it does not match. The key `exists` serves writeuser alone: it marks a section as
 * written before, so that a user who is no longer valid can still be stored as such.
 */
#include "shared/link/setupuserrecord.h"

#include "shared/link/setupfields.h"

namespace setupfile {

namespace {

constexpr int textLength = 30;

QString text(const std::u16string& value) { return QString::fromStdU16String(value); }

// A length of 0 means no limit, as `pagernr` needs; any other is cut by firstCharacters, which
// does not split a surrogate pair.
std::u16string readText(const IniDocument& setup, const QString& section, const QString& key,
                        int length) {
    QString value = setup.readString(section, key, QString());
    if (length > 0)
        value = firstCharacters(value, length);
    return value.toStdU16String();
}

} // namespace

QString usersection(uint16_t usrnr) { return QStringLiteral("user") + QString::number(usrnr); }

bool readuser(const IniDocument& setup, user& record) {
    // Kept aside because the record's own number is overwritten by the one from the file before
    // the two are compared.
    const uint16_t asked = record.usrnr;
    const QString s = usersection(asked);
    // An absent key gives 65535, which no user from 0 to 1023 has, so a missing section fails the
    // comparison below.
    record.usrnr = static_cast<uint16_t>(setup.readInteger(s, QStringLiteral("usrnr"), 65535));
    if (record.usrnr != asked) {
        record.valid = false;
        return false;
    }
    // The cast keeps the low 8 bits, so a key of -1 reads as 255.
    const auto byte = [&](const QString& key, int32_t fallback) {
        return static_cast<uint8_t>(setup.readInteger(s, key, fallback));
    };
    const auto word = [&](const QString& key, int32_t fallback) {
        return static_cast<uint16_t>(setup.readInteger(s, key, fallback));
    };
    const auto flag = [&](const QString& key) { return setup.readBool(s, key, false); };
    const auto string = [&](const QString& key, int length = textLength) {
        return readText(setup, s, key, length);
    };
    record.dest = setup.readHex(s, QStringLiteral("dest"), -1);
    // The default is 0 here, while the other device numbers, mzdev and mzstopdev, default to
    // 65535.
    record.dev = word(QStringLiteral("dev"), 0);
    record.cc = byte(QStringLiteral("cc"), 255);
    record.name = string(QStringLiteral("name"));
    record.phone = string(QStringLiteral("phone"));
    record.email = string(QStringLiteral("email"));
    record.comment = string(QStringLiteral("comment"));
    record.access = word(QStringLiteral("access"), 65535);
    record.group = byte(QStringLiteral("group"), 255);
    record.mz = byte(QStringLiteral("mz"), 255);
    record.mzdev = word(QStringLiteral("mzdev"), 65535);
    record.umlgrund = byte(QStringLiteral("umlgrund"), 255);
    record.umlziel = setup.readHex(s, QStringLiteral("umlziel"), -1);
    record.destgroup = byte(QStringLiteral("destgroup"), 255);
    record.aktiv = flag(QStringLiteral("aktiv"));
    // The stored flag decides, so the function can return true for a user that is not valid;
    // callers have to look at both.
    record.valid = flag(QStringLiteral("valid"));
    record.destspeed = byte(QStringLiteral("destspeed"), 255);
    record.destprio = byte(QStringLiteral("destprio"), 255);
    record.secrec = byte(QStringLiteral("secrec"), 255);
    record.mzstop = byte(QStringLiteral("mzstop"), 255);
    record.mzstopdev = word(QStringLiteral("mzstopdev"), 65535);
    // This and `pager` are off when their keys are absent, unlike the other byte fields, which
    // read 255.
    record.sendemail = byte(QStringLiteral("sendemail"), 0);
    record.pager = byte(QStringLiteral("pager"), 0);
    record.pagernr = string(QStringLiteral("pagernr"), 0);
    return true;
}

void writeuser(IniDocument& setup, const user& record) {
    const QString s = usersection(record.usrnr);
    const QString exists = QStringLiteral("exists");
    // A valid user is written in any case. One that is not valid goes through only if `exists`
    // reads true, which replaces the old valid=True in the section; otherwise nothing is touched.
    if (!record.valid && !setup.readBool(s, exists, false))
        return;
    const auto number = [&](const QString& key, int32_t value) {
        setup.writeInteger(s, key, value);
    };
    // Texts are written whole; the limit of 30 units is applied when readuser reads them back.
    const auto string = [&](const QString& key, const std::u16string& value) {
        setup.writeString(s, key, text(value));
    };
    // The section's name is made from the same number, so the check in readuser holds for what is
    // written here.
    number(QStringLiteral("usrnr"), record.usrnr);
    setup.writeHex(s, QStringLiteral("dest"), record.dest);
    number(QStringLiteral("dev"), record.dev);
    string(QStringLiteral("name"), record.name);
    number(QStringLiteral("access"), record.access);
    number(QStringLiteral("group"), record.group);
    number(QStringLiteral("mz"), record.mz);
    number(QStringLiteral("mzdev"), record.mzdev);
    number(QStringLiteral("umlgrund"), record.umlgrund);
    setup.writeHex(s, QStringLiteral("umlziel"), record.umlziel);
    number(QStringLiteral("destgroup"), record.destgroup);
    setup.writeBool(s, QStringLiteral("aktiv"), record.aktiv);
    setup.writeBool(s, QStringLiteral("valid"), record.valid);
    // Set on each write, also for a user that is not valid, so later writes of the same section
    // pass the test above.
    setup.writeBool(s, exists, true);
    number(QStringLiteral("cc"), record.cc);
    number(QStringLiteral("destspeed"), record.destspeed);
    number(QStringLiteral("destprio"), record.destprio);
    number(QStringLiteral("secrec"), record.secrec);
    number(QStringLiteral("mzstop"), record.mzstop);
    number(QStringLiteral("mzstopdev"), record.mzstopdev);
    string(QStringLiteral("phone"), record.phone);
    string(QStringLiteral("email"), record.email);
    string(QStringLiteral("comment"), record.comment);
    number(QStringLiteral("sendemail"), record.sendemail);
    number(QStringLiteral("pager"), record.pager);
    string(QStringLiteral("pagernr"), record.pagernr);
}

user defaultuser(uint16_t n) { return absentUser(n); }

} // namespace setupfile
