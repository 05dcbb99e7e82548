#include "shared/model/logfilename.h"

#include <QRegularExpression>

namespace {

const QString prefix = QStringLiteral("ZV20CAN");
const QString extension = QStringLiteral(".CAN");
constexpr qsizetype stampLength = 10; // yyyymmddhh

} // namespace

QString canLogFileName(ZvDateTime time) {
    const DateTimeFields f = decodeDateTime(time);
    return prefix + QString::number(f.year) +
           QStringLiteral("%1%2%3")
               .arg(f.month, 2, 10, QLatin1Char('0'))
               .arg(f.day, 2, 10, QLatin1Char('0'))
               .arg(f.hour, 2, 10, QLatin1Char('0')) +
           extension;
}

bool isCanLogFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("\\AZV20CAN[0-9]{10}\\.CAN\\z"));
    return pattern.match(name).hasMatch();
}

std::optional<ZvDateTime> canLogFileHour(const QString& path) {
    if (path.size() < stampLength + extension.size())
        return std::nullopt;
    const QString stamp = path.mid(path.size() - extension.size() - stampLength, stampLength);
    for (const QChar c : stamp)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    DateTimeFields f;
    f.year = stamp.mid(0, 4).toInt();
    f.month = stamp.mid(4, 2).toInt();
    f.day = stamp.mid(6, 2).toInt();
    f.hour = stamp.mid(8, 2).toInt();
    return encodeDateTime(f);
}
