/*
 * Appends one tab-separated line per unbooked request, opening and closing the file within each
 * call, so no handle is held between entries.
 */
#include "apps/custif/failurelog.h"

#include "apps/custif/custiflog.h"
#include "platform/zvpath.h"
#include "shared/plant/exchangefiles.h"

#include <QFile>

FailureLog::FailureLog(const QString& localdir)
    : m_path(zvpath::join(localdir, QString::fromUtf16(fileName))) {}

bool FailureLog::append(const QDateTime& now, const QString& bottle, const QString& requestTime,
                        const QString& reason) const {
    // Line breaks in the reason become blanks to keep one entry on one line. All four texts go in
    // by one arg call, so a %1 inside a reason is not replaced again.
    const QString line = QStringLiteral("%1\tbottle=%2\ttime=%3\t%4\n")
                             .arg(exchangefiles::formatTime(now), bottle, requestTime,
                                  QString(reason).replace(u'\n', u' '));
    QFile file(m_path);
    const QByteArray bytes = line.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()) {
        qCWarning(lcCustIf).noquote()
            << QStringLiteral("Cannot note the failed sample %1 in %2: %3")
                   .arg(bottle, m_path, file.errorString());
        return false;
    }
    return true;
}
