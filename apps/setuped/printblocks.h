#pragma once

#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"

#include <QString>

#include <vector>

class DeviceRefNames;
class TLanguage;

// The blocks of the setup printout as data: which text goes on which row and column of a block.
// The print run places them on pages and draws them; keeping them apart lets every row be checked
// without a printer.

// Columns of the page grid, in 0.1 mm from the left margin.
namespace printcolumns {
inline constexpr int blockTitle = 50;
inline constexpr int heading = 100;
inline constexpr int left = 150;
inline constexpr int list = 200;
inline constexpr int right = 950;
inline constexpr int third = 1300;
} // namespace printcolumns

struct PrintCell {
    int row;
    int x;
    QString text;
    bool title = false; // printed at the title size
};

struct PrintBlock {
    // Print lines the block takes: the line counter advances by this and the frame runs from the
    // block's first line to the line after it.
    int lines = 0;
    std::vector<PrintCell> cells;

    // The text on a row at a column; empty when none.
    QString at(int row, int x) const;
};

enum class StationMode { Full = 0, Compact = 1 };

// Builds the blocks of one print run; all of them read labels from the same language table and
// names from the same reference map.
class PrintBlocks {
  public:
    PrintBlocks(const TLanguage& language, const DeviceRefNames& names);

    PrintBlock ccblock(const zvCC& record) const;
    PrintBlock zoneblock(const zvZone& record) const;
    PrintBlock stationblock(const zvdevice& node, StationMode mode) const;
    PrintBlock diverterblock(const zvdevice& node) const;

  private:
    class Builder;

    QString t(int number) const;
    void headerrows(Builder& block, const zvdevice& node) const;
    // The rows of the full station page between its header and its common rows.
    void fullstationrows(Builder& block, const zvdevice& node) const;
    // Returns the row after the last one it printed.
    int motorrows(Builder& block, const zvdevice& node, int first) const;
    QString motorrow(const zvdevice& node, int motor, bool numbered) const;
    QString suckblow(const QString& prefix, uint8_t bits) const;

    const TLanguage& m_language;
    const DeviceRefNames& m_names;
};
