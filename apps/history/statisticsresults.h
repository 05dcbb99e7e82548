#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What one statistics job delivers: time histograms of the counted transports with their summed
// durations, and the sender x receiver matrix with its key table.
namespace statistics {

// The 466 slots of the histograms, by time 1 of a transport. Index 0 of the last four groups is
// never used, so that a group is indexed by its calendar number.
inline constexpr int hourSlot = 0;     // 0-23: hour of day
inline constexpr int weekdaySlot = 24; // 24 + 1-7: day of week, Monday first
inline constexpr int weekSlot = 32;    // 32 + 1-53: ISO 8601 week of the year
inline constexpr int monthSlot = 86;   // 86 + 1-12
inline constexpr int daySlot = 99;     // 99 + 1-366: day of the year
inline constexpr int slotCount = 466;

// A transport that took this long or longer is left out; it was never closed properly.
inline constexpr double maxDuration = 15.0;

// The matrix: rows 0-1024 of 1024 counters; row 1024 holds the key of index k at column k.
inline constexpr int matrixColumns = 1024;
inline constexpr int matrixRows = 1025;
inline constexpr int keyRow = 1024;
inline constexpr int maxKeys = 1023;

} // namespace statistics

// Which numbers of a transport name sender and receiver in the matrix.
enum class MatrixKeys : int32_t {
    Destinations = 0, // destination 1 -> destination 4
    Stations = 1,     // sender station -> receiver station
};

struct StatisticsResults {
    std::array<double, statistics::slotCount> sums{}; // days
    std::array<int32_t, statistics::slotCount> counts{};
    int32_t totalcount = 0;
    double totalduration = 0; // days
};

// Row k, column j: transports from the sender of index k to the receiver of index j. Column 0 is
// what k sent, row 0 what j received, cell [0][0] all counted pairs.
struct StatisticsMatrix {
    std::vector<int32_t> cells =
        std::vector<int32_t>(size_t{statistics::matrixRows} * statistics::matrixColumns, 0);
    int32_t keycount = 0;

    int32_t& cell(int k, int j) {
        return cells[static_cast<size_t>(k) * statistics::matrixColumns + j];
    }
    int32_t cell(int k, int j) const {
        return cells[static_cast<size_t>(k) * statistics::matrixColumns + j];
    }
    int32_t key(int k) const { return cell(statistics::keyRow, k); }
};
