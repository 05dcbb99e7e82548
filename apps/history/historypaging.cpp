/*
 * Turns the window's paging requests into search jobs, using the positions of the page last shown.
 * request() only reads that state; showpage() replaces it when a page arrives and mends the
 * selection. The refresh methods also remember first-row positions between ticks, so they depend
 * on showpage() having run after a forced refresh.
 */
#include "apps/history/historypaging.h"

#include <algorithm>

void HistoryPaging::setrows(int rows) {
    m_rows = std::clamp(rows, 1, maxPageRows);
    m_selected = std::min(m_selected, m_rows);
}

uint32_t HistoryPaging::position(int row) const {
    return row >= 1 && row <= maxPageRows ? m_positions[static_cast<size_t>(row)] : 0;
}

bool HistoryPaging::filled(int row) const {
    return row >= 1 && row <= maxPageRows && m_filled[static_cast<size_t>(row)];
}

void HistoryPaging::select(int row) { m_selected = std::clamp(row, 1, m_rows); }

SearchJob HistoryPaging::job(uint32_t start, bool forward, uint8_t anchor) const {
    return SearchJob{.start = start,
                     .forward = forward,
                     .extractall = extractall,
                     .anchor = anchor,
                     .tan = tanfilter,
                     .rows = static_cast<uint8_t>(m_rows)};
}

SearchJob HistoryPaging::request(PageRequest kind, uint32_t position, bool forward) const {
    const int n = m_rows;
    switch (kind) {
    // Searches backwards from the last row but one, so the page ends one row earlier: with 20 rows
    // it starts at row 19. Empty rows are passed over upwards, and a one-row grid falls through to
    // row 1.
    case PageRequest::LineUp: {
        uint32_t start = 0;
        for (int row = n - 1; row >= 1 && start == 0; --row)
            start = this->position(row);
        if (start == 0)
            start = this->position(1);
        return job(start, false, 0);
    }
    case PageRequest::LineDown:
        // A full page moves on to its second row; a page whose last row is empty starts at row 1
        // again, so it does not scroll past the end.
        return job(this->position(n) == 0 ? this->position(1) : this->position(2), true, 0);
    case PageRequest::PageUp:
        return job(this->position(1), false, 0);
    case PageRequest::PageDown: {
        const uint32_t last = this->position(n);
        return job(last == 0 ? this->position(1) : last, true, 0);
    }
    case PageRequest::Jump:
        return job(position, forward, 0);
    case PageRequest::KeepRow:
        return job(position, false, static_cast<uint8_t>(m_selected));
    }
    return job(position, forward, 0);
}

SearchJob HistoryPaging::forcedrefresh(uint32_t count) {
    m_selected = m_rows;
    m_noteFirst = true;
    return job(count, false, 0);
}

std::optional<SearchJob> HistoryPaging::unforcedrefresh(bool needsrefresh) {
    if (!needsrefresh)
        return std::nullopt;
    const uint32_t start = m_firstRow;
    // The first tick at a new position only notes it. With m_firstRow 500, one tick stores 500 and
    // returns nothing; the next one, still at 500, asks for the page.
    if (start != m_lastUnforced) {
        m_lastUnforced = start;
        return std::nullopt;
    }
    return job(start, true, 0);
}

void HistoryPaging::showpage(const SearchPage& page) {
    int lastFilled = 0;
    for (int row = 1; row <= maxPageRows; ++row) {
        // A row counts as filled by its record's own offset, not by its position, which is stored
        // in either case.
        const bool real = row <= m_rows && page.records[static_cast<size_t>(row)].ownoffset != 0;
        m_positions[static_cast<size_t>(row)] =
            row <= m_rows ? page.positions[static_cast<size_t>(row)] : 0;
        m_filled[static_cast<size_t>(row)] = real;
        if (real)
            lastFilled = row;
    }
    // Needs the flags set by the loop above; on an empty page the selection goes to row 1.
    if (!filled(m_selected))
        m_selected = std::max(lastFilled, 1);
    if (m_noteFirst) {
        m_noteFirst = false;
        m_firstRow = m_positions[1];
    }
}
