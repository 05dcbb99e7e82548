#pragma once

#include "apps/history/searchjob.h"

#include <array>
#include <cstdint>
#include <optional>

enum class PageRequest : uint8_t { LineUp, LineDown, PageUp, PageDown, Jump, KeepRow };

// The window's side of paging: which job each key, wheel step, scroll-bar action, click and tick
// asks for, and what the window remembers of the page it shows. No widgets: the window passes the
// states of its check boxes in.
class HistoryPaging {
  public:
    // Data rows of the grid, 1 to 255.
    void setrows(int rows);
    int rows() const { return m_rows; }

    SearchJob request(PageRequest kind, uint32_t position = 0, bool forward = true) const;
    // Forced: the last page; the selected row becomes the last row.
    SearchJob forcedrefresh(uint32_t count);
    // Unforced: the current page again, only when the thread says it may have changed and the
    // page has not moved since the last tick.
    std::optional<SearchJob> unforcedrefresh(bool needsrefresh);
    // A navigation or forced request was issued: the next page shown gives the first-row position.
    void notefirst() { m_noteFirst = true; }

    // Takes the positions of a finished page; rows beyond the last filled one are hidden, and a
    // selection on a hidden row moves to the last filled row.
    void showpage(const SearchPage& page);

    void select(int row);
    int selected() const { return m_selected; }
    uint32_t position(int row) const;
    uint32_t firstrowposition() const { return m_firstRow; }
    void setfirstrowposition(uint32_t position) { m_firstRow = position; }
    bool filled(int row) const;

    // The window's job parameters that every request carries.
    bool extractall = false;
    uint32_t tanfilter = 0;

  private:
    SearchJob job(uint32_t start, bool forward, uint8_t anchor) const;

    int m_rows = 1;
    std::array<uint32_t, maxPageRows + 1> m_positions{};
    std::array<bool, maxPageRows + 1> m_filled{};
    int m_selected = 1;
    uint32_t m_firstRow = 0;
    uint32_t m_lastUnforced = 0;
    bool m_noteFirst = false;
};
