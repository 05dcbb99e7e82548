/*
 * Reads and writes plain byte records by a table of fields. Numbers of each form pass through an
 * int32_t: load() and store() move it between the record and the number by the field's width,
 * readNumber() and writeNumber() between the number and the document by its form. Text fields take
 * a path of their own. The WhenChanged rule joins both sides, as it compares the number in the
 * record with the one the section would give.
 */
#include "shared/link/setupfields.h"

#include "shared/model/hostendian.h"

#include <cstring>

namespace setupfile {

namespace {

// Byte, Flag and Bool take the default of one byte. Text has no fixed width and must not get here;
// readFields and writeFields branch it off first.
int widthOf(FieldForm form) {
    switch (form) {
    case FieldForm::Word:
        return 2;
    case FieldForm::Integer:
    case FieldForm::Hex:
        return 4;
    default:
        return 1;
    }
}

// The field's bits as a number: unsigned for bytes and words, signed for 32 bits.
int32_t load(const std::byte* record, const SetupField& field) {
    switch (widthOf(field.form)) {
    case 1:
        return std::to_integer<uint8_t>(record[field.offset]);
    case 2: {
        uint16_t value = 0;
        // Copied rather than read through a cast pointer, since the offset into the bytes need not
        // be aligned for the type.
        std::memcpy(&value, record + field.offset, sizeof value);
        return value;
    }
    default: {
        int32_t value = 0;
        std::memcpy(&value, record + field.offset, sizeof value);
        return value;
    }
    }
}

// Keeps the low bytes that fit the field (the host is little-endian), as the records have always
// stored them.
void store(std::byte* record, const SetupField& field, int32_t value) {
    // A fallback of -1 in a word field is stored as FF FF and loads as 65535.
    std::memcpy(record + field.offset, &value, static_cast<size_t>(widthOf(field.form)));
}

// A number cut to the field's width, as load() gives it back.
int32_t inWidth(FieldForm form, int32_t value) {
    // Without this cut WhenChanged would compare unlike numbers: a key of 300 in a byte field is
    // stored as 300 - 256 = 44, and 44 is what load() returns.
    switch (widthOf(form)) {
    case 1:
        return static_cast<uint8_t>(value);
    case 2:
        return static_cast<uint16_t>(value);
    default:
        return value;
    }
}

// What the section holds for a numeric field, in the field's width.
int32_t readNumber(const IniDocument& setup, const QString& section, const SetupField& field) {
    switch (field.form) {
    case FieldForm::Hex:
        return setup.readHex(section, field.key, field.fallback);
    case FieldForm::Flag:
        // Tested before any cut to one byte, so 256 reads 1 and not 0.
        return setup.readInteger(section, field.key, field.fallback) != 0 ? 1 : 0;
    case FieldForm::Bool:
        return setup.readBool(section, field.key, field.fallback != 0) ? 1 : 0;
    default:
        return inWidth(field.form, setup.readInteger(section, field.key, field.fallback));
    }
}

QString loadText(const std::byte* record, const SetupField& field) {
    const auto* units = reinterpret_cast<const char16_t*>(record + field.offset);
    qsizetype length = 0;
    // The limit is tested first, so a text that fills all `fallback` units is read without looking
    // at the unit behind it.
    while (length < field.fallback && units[length] != 0)
        ++length;
    return QString::fromUtf16(units, length);
}

void readText(const IniDocument& setup, const QString& section, const SetupField& field,
              std::byte* record) {
    const QString text =
        firstCharacters(setup.readString(section, field.key, QString()), field.fallback);
    auto* units = reinterpret_cast<char16_t*>(record + field.offset);
    std::memcpy(units, text.utf16(), sizeof(char16_t) * static_cast<size_t>(text.size()));
    // The terminator comes on top of the kept units: with a `fallback` of 30 it may land at index
    // 30, so the field needs room for 31. Units behind it keep what they held.
    units[text.size()] = 0;
}

void writeNumber(IniDocument& setup, const QString& section, const SetupField& field,
                 int32_t value) {
    switch (field.form) {
    case FieldForm::Hex:
        setup.writeHex(section, field.key, value);
        break;
    case FieldForm::Bool:
        setup.writeBool(section, field.key, value != 0);
        break;
    default:
        setup.writeInteger(section, field.key, value);
        break;
    }
}

} // namespace

void readFields(const IniDocument& setup, const QString& section, const FieldTable& fields,
                std::byte* record) {
    for (const SetupField& field : fields) {
        if (field.form == FieldForm::Text)
            readText(setup, section, field, record);
        else
            store(record, field, readNumber(setup, section, field));
    }
}

void writeFields(IniDocument& setup, const QString& section, const FieldTable& fields,
                 const std::byte* record, bool withGroup) {
    for (const SetupField& field : fields) {
        // A skipped key is not removed; the section keeps the value it had.
        if (field.rule == WriteRule::Never || (field.rule == WriteRule::WithGroup && !withGroup))
            continue;
        // Text leaves the loop before the WhenChanged test, so that rule has no effect on it.
        if (field.form == FieldForm::Text) {
            setup.writeString(section, field.key, loadText(record, field));
            continue;
        }
        const int32_t value = load(record, field);
        // With an absent key and a fallback of -1, a record value of -1 compares equal and no key
        // is created.
        if (field.rule == WriteRule::WhenChanged && readNumber(setup, section, field) == value)
            continue;
        writeNumber(setup, section, field, value);
    }
}

QString firstCharacters(const QString& text, int count) {
    if (text.size() <= count)
        return text;
    // With a count of 30, a high surrogate at index 29 would lose its partner at index 30, so 29
    // units are kept. The test for count > 0 keeps at() from being asked for index -1.
    const bool splitsPair = count > 0 && text.at(count - 1).isHighSurrogate();
    return text.left(splitsPair ? count - 1 : count);
}

} // namespace setupfile
