#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// One counter of a zone as the counter window keeps it. A counter is shown only while it has a
// first value; clearing the table empties both values and keeps the last reset time.
struct MorvekCounterRow {
    std::optional<uint16_t> a; // first value (not shown)
    std::optional<uint16_t> b; // the count shown
    std::optional<ZvDateTime> reset;

    bool visible() const { return a.has_value(); }
    bool isEmpty() const { return !a && !b && !reset; }
    friend bool operator==(const MorvekCounterRow&, const MorvekCounterRow&) = default;
};

constexpr int morvekCounterCount = 256;
using MorvekCounterTable = std::array<MorvekCounterRow, morvekCounterCount>;

// "MorvekCounter.dat" in the shared data folder: the counter table as UTF-8 text with CR LF line
// ends, so that a technician can read it and it survives any editor:
//
//     MorvekCounter 1
//     <index><TAB><a><TAB><b><TAB><reset>
//     ...
//
// The first line names the format and its version, so that a file of another kind is never
// taken for counters. Then one line per counter that holds anything, in index order: index 0 to
// 255, a and b decimal 0 to 65535 or empty, reset the local time of the last reset as
// "yyyy-MM-dd hh:mm:ss.zzz" or empty. Counters that hold nothing are not written.
namespace morvekcounterfile {

inline constexpr char16_t fileName[] = u"MorvekCounter.dat";
inline constexpr char formatLine[] = "MorvekCounter 1";

enum class ReadStatus {
    Read,       // the table (lines that could not be read are counted in damagedLines)
    Missing,    // no file: an empty table
    Unreadable, // the file exists but could not be opened or read
    Foreign,    // the file does not start with the format line
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    MorvekCounterTable table{};
    int damagedLines = 0;
    QString error;
};

ReadResult read(const QString& path);
// Replaces the file as a whole (a reader never sees half a table); false with the reason in
// error when the old file is left as it was.
bool write(const QString& path, const MorvekCounterTable& table, QString* error);

} // namespace morvekcounterfile
