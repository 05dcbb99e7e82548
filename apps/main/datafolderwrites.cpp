/*
 * Keeps one refusal bit per writer and calls the watchers only when writable() flips.
 */
#include "apps/main/datafolderwrites.h"

void DataFolderWrites::report(DataFolderWriter writer, bool landed) {
    const bool before = writable();
    m_refused.set(index(writer), !landed);
    if (writable() == before)
        return;
    for (const Watcher& watcher : m_watchers)
        watcher(writable());
}
