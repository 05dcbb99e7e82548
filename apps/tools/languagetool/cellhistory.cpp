/*
 * Keeps a table's user actions in one queue split at m_done: the steps before it can be undone,
 * those from it on redone.
 */
#include "apps/tools/languagetool/cellhistory.h"

#include <utility>

CellHistory::CellHistory(int depth) : m_depth(std::size_t(depth)) {}

void CellHistory::record(CellChanges changes) {
    if (changes.empty())
        return;
    // With 5 steps and 2 undone, m_done is 3, so steps 3 and 4 go.
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    m_steps.push_back(std::move(changes));
    if (m_steps.size() > m_depth)
        m_steps.pop_front();
    m_done = m_steps.size();
}

void CellHistory::clear() {
    m_steps.clear();
    m_done = 0;
}

CellChanges CellHistory::undo() {
    if (!canUndo())
        return {};
    return m_steps[--m_done];
}

CellChanges CellHistory::redo() {
    if (!canRedo())
        return {};
    return m_steps[m_done++];
}
