/*
 * Moves a gfxdata record to and from a node's section by one field table, built on first use and
 * shared by writegfx and readgfx. Most of the table is made of points, three 32-bit coordinates
 * with a key each. The record does not say which node it belongs to, so the caller names the
 * section for both directions.
 */
#include "shared/link/setupgfxrecord.h"

#include "shared/link/setupfields.h"

#include <array>

namespace setupfile {

namespace {

// Counted in UTF-16 units without the terminating 0, which needs one more unit in the field.
constexpr int gfxnameLength = 30;

// The fields in the order the writer writes them.
const FieldTable& gfxFields() {
    static const FieldTable fields = [] {
        FieldTable t;
        const auto add = [&](const QString& key, size_t offset, FieldForm form,
                             int32_t fallback = 0) {
            t.push_back({key, static_cast<uint16_t>(offset), form, fallback});
        };
        // Three keys key+"x", key+"y", key+"z" (with `suffix` behind each) for the three
        // coordinates from `offset` on.
        const auto point = [&](const char* key, size_t offset, const QString& suffix = {},
                               std::array<int32_t, 3> fallback = {}) {
            // The coordinates must lie in the record as x, y, z, four bytes each. Point 3 of "wp"
            // gives wpx3, wpy3 and wpz3 at 0, 4 and 8 bytes from its start, which is 3 *
            // sizeof(gfxpoint) behind wp.
            const char axes[] = "xyz";
            for (size_t axis = 0; axis < 3; ++axis)
                add(QString::fromLatin1(key) + QChar::fromLatin1(axes[axis]) + suffix,
                    offset + 4 * axis, FieldForm::Integer, fallback[axis]);
        };
        add(QStringLiteral("exist3d"), offsetof(gfxdata, exist3d), FieldForm::Bool);
        add(QStringLiteral("useBMP"), offsetof(gfxdata, useBMP), FieldForm::Bool);
        point("pos3d", offsetof(gfxdata, pos3dx), {}, {10, 10, 10});
        point("drehung", offsetof(gfxdata, drehungx));
        for (size_t n = 0; n < 16; ++n)
            point("wp", offsetof(gfxdata, wp) + n * sizeof(gfxpoint), QString::number(n));
        for (size_t n = 0; n < 8; ++n)
            point("rs3d", offsetof(gfxdata, rs3d) + n * sizeof(gfxpoint), QString::number(n));
        point("akspos", offsetof(gfxdata, aksposx));
        point("groesse", offsetof(gfxdata, groessex));
        point("tagpos", offsetof(gfxdata, tagposx), {}, {-5, 0, 0});
        add(QStringLiteral("gfxrs"), offsetof(gfxdata, gfxrs), FieldForm::Byte);
        add(QStringLiteral("gfxfarbe"), offsetof(gfxdata, gfxfarbe), FieldForm::Integer);
        // For a text the last argument is the most units kept, not a default; an absent key gives
        // the empty text.
        add(QStringLiteral("gfxname"), offsetof(gfxdata, gfxname), FieldForm::Text, gfxnameLength);
        add(QStringLiteral("useName"), offsetof(gfxdata, useName), FieldForm::Bool);
        return t;
    }();
    return fields;
}

} // namespace

void writegfx(IniDocument& setup, const QString& section, const gfxdata& record) {
    writeFields(setup, section, gfxFields(), reinterpret_cast<const std::byte*>(&record));
}

gfxdata readgfx(const IniDocument& setup, const QString& section) {
    // Zeros the bytes no field covers, and also those behind the end of gfxname, since reading a
    // text sets nothing past its terminator.
    auto record = filledRecord<gfxdata>(0);
    readFields(setup, section, gfxFields(), reinterpret_cast<std::byte*>(&record));
    return record;
}

} // namespace setupfile
