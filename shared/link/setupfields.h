#pragma once

#include "shared/services/inidocument.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The node records of the setup file are plain byte records whose fields are keys of the node's
// section. Each record family describes its fields once, in the order its writer writes them,
// and these functions read and write any of them by that table.
namespace setupfile {

enum class FieldForm : uint8_t {
    Byte,    // unsigned 8 bits, decimal
    Word,    // unsigned 16 bits, decimal
    Integer, // signed 32 bits, decimal
    Hex,     // signed 32 bits, "0x" and 8 hexadecimal digits
    Flag,    // one byte, any non-zero number stored as 1
    Bool,    // one byte, "True" or "False"
    Text,    // UTF-16 characters and a terminating 0, `fallback` the most kept
};

enum class WriteRule : uint8_t {
    Always,
    // Only when the value differs from what the section holds now (the default when the key is
    // absent), so a key left out because it held the default stays out.
    WhenChanged,
    // Only when the writer's caller says the group is in use (the second blower of a zone).
    WithGroup,
    // Read but never written.
    Never,
};

struct SetupField {
    QString key;
    uint16_t offset;
    FieldForm form;
    int32_t fallback; // the value when the key is absent
    WriteRule rule = WriteRule::Always;
};

using FieldTable = std::vector<SetupField>;

// Sets every field of the table from the section; the bytes of the record that the table does
// not name keep what they held.
void readFields(const IniDocument& setup, const QString& section, const FieldTable& fields,
                std::byte* record);
void writeFields(IniDocument& setup, const QString& section, const FieldTable& fields,
                 const std::byte* record, bool withGroup = false);

// A record whose every byte is `fill`, before its reader sets the fields.
template <typename Record> Record filledRecord(uint8_t fill) {
    Record record;
    std::memset(&record, fill, sizeof record);
    return record;
}

// The first `count` UTF-16 units of a text, one fewer when the cut would split a character
// that needs two of them.
QString firstCharacters(const QString& text, int count);

} // namespace setupfile
