/*
 * Hands the history path and timeout to the underlying file lock, and joins folder and file name
 * for both history files.
 */
#include "shared/plant/historylock.h"

#include "platform/zvpath.h"
#include "shared/model/zvfahrt.h"

HistoryLock::HistoryLock(const QString& historyPath, int timeoutMs)
    : m_lock(historyPath, timeoutMs) {}

QString masterHistoryPath(const QString& dbdir) { return zvpath::join(dbdir, historyFileName()); }

QString historyCopyPath(const QString& localdir) {
    return zvpath::join(localdir, historyCopyFileName());
}
