/*
 * Defines the scanners' log category and reduces a run of failed writes to at most two warnings.
 */
#include "apps/main/scannerlog.h"

Q_LOGGING_CATEGORY(scannerCategory, "zelva.scanner")

void LossCount::lost(const QString& detail) {
    ++m_total;
    if (m_inRun++ == 0)
        qCWarning(scannerCategory).noquote()
            << QStringLiteral("%1 lost: %2 (%3 lost since the start)")
                   .arg(QLatin1String(m_what), detail)
                   .arg(m_total);
}

void LossCount::done() {
    // A single loss was already reported in full by lost(), so only runs of two or more get a
    // closing message.
    if (m_inRun > 1)
        qCWarning(scannerCategory).noquote() << QStringLiteral("%1 written again after %2 lost")
                                                    .arg(QLatin1String(m_what))
                                                    .arg(m_inRun);
    m_inRun = 0;
}
