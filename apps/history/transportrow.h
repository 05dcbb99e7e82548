#pragma once

#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TSetup;

inline constexpr int transportColumnCount = 41;
inline constexpr int transportFixedColumns = 4;
// Columns 35 to 40 carry nothing and stay hidden after start.
inline constexpr int firstSpareColumn = 35;

constexpr TColor rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16);
}

struct CellColours {
    TColor start = TColor::white;
    TColor end = TColor::white;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

// What the row needs besides the record: the moment to judge overdue transports by, the plant's
// time limit in minutes, the setup for names, and whether the row shares the selected row's TAN.
struct RowContext {
    ZvDateTime now = 0;
    int32_t trtimeerror = 0;
    const TSetup* setup = nullptr;
    bool highlight = false;
};

struct TransportRow {
    std::array<QString, transportColumnCount> texts;
    std::array<CellColours, transportColumnCount> colours;
    TColor rowcolour = TColor::white;
    bool overdue = false;
};

// Title language text of each column (0 for an empty title) and its built-in width.
int columntitle(int column);
int defaultcolumnwidth(int column);

// The texts, colours and remarks of one transport row.
TransportRow filltransportrow(const transport& record, const RowContext& context);
// The record is still running (or stuck) past the time limit without an error: its row turns red
// as time passes even when the record does not change.
bool isoverdue(const transport& record, const RowContext& context);
int32_t recordnumber(const transport& record);
