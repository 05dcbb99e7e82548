#pragma once

#include "apps/tools/languagetool/cellchange.h"

#include <deque>

// The undo and redo history of one table: the last `depth` user actions, each undone and redone
// as a whole. The table applies the values; the history only keeps them.
class CellHistory {
  public:
    explicit CellHistory(int depth);

    // A new action drops what could have been redone; past the depth the oldest goes.
    void record(CellChanges changes);
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }

    // The action to take back (apply its `before` values) or to do again (its `after` values);
    // empty when there is none.
    CellChanges undo();
    CellChanges redo();

  private:
    std::size_t m_depth;
    std::deque<CellChanges> m_steps;
    std::size_t m_done = 0; // steps [0, m_done) are in effect
};
