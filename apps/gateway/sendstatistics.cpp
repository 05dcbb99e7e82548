#include "apps/gateway/sendstatistics.h"

QString sendstatistics(SendCounters counters) {
    QString text = QStringLiteral("CAN send: ") + QString::number(counters.sent);
    if (counters.sent == 0)
        return text;
    // 64 bits: failed x 100 overflows 32 bits long before the counters themselves do.
    const uint64_t percent = uint64_t{counters.failed} * 100 / counters.sent;
    return text + QStringLiteral(" CAN fail: ") + QString::number(counters.failed) +
           QStringLiteral(" rate: ") + QString::number(percent) + u'%';
}
