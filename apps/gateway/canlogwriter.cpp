#include "apps/gateway/canlogwriter.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvdatetime.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcCanLog, "zelva.gateway.log")

constexpr int64_t recordSize = sizeof(canmsg20);
// The position word holds the offset in 28 bits; a record beyond could not name its place.
constexpr int64_t largestOffset = canPositionOffsetMask / recordSize * recordSize;

} // namespace

CanLogWriter::CanLogWriter(const QString& dataFolder, TickClock clock)
    : m_folder(zvpath::folder(zvpath::join(zvpath::folder(dataFolder), canDataFolderName()))),
      m_clock(std::move(clock)) {}

bool CanLogWriter::openHourOf(double time) {
    const int64_t hour = hourNumber(time);
    if (m_file.isOpen() && m_openHour == hour) {
        // The clean-up tool or a repair may have removed or replaced the file meanwhile; a
        // record written into a file that no name leads to would be lost to every reader.
        if (m_file.reopenIfReplaced() != RecordFile::Follow::Lost)
            return true;
    }
    closecanlog();
    // A failure shows when the file cannot be opened.
    QDir().mkpath(m_folder);
    if (!m_file.open(zvpath::join(m_folder, canLogFileName(time)), RecordFile::Access::Create))
        return false;
    m_openHour = hour;
    return true;
}

ZvResult CanLogWriter::lose(const canmsg20& record, const char* why) {
    ++m_lost;
    const bool wasWritable = writable();
    if (m_losses.fail(m_clock())) {
        if (wasWritable)
            qCWarning(lcCanLog).noquote()
                << QStringLiteral(
                       "record of line %1, zone %2, command %3 at %4 not logged: %5 (%6 lost)")
                       .arg(canLine(record))
                       .arg(record.zone)
                       .arg(record.command)
                       .arg(toQDateTime(record.time).toString(Qt::ISODateWithMs))
                       .arg(QString::fromLatin1(why))
                       .arg(m_lost);
        else
            qCWarning(lcCanLog).noquote()
                << QStringLiteral("%1 more records not logged, the last: %2 (%3 lost)")
                       .arg(m_losses.unlogged())
                       .arg(QString::fromLatin1(why))
                       .arg(m_lost);
    }
    if (wasWritable && m_onWritableChanged)
        m_onWritableChanged(false);
    return ZvResult::Refused;
}

void CanLogWriter::landed() {
    const auto now = m_clock();
    if (!m_losses.succeed(now))
        return;
    qCWarning(lcCanLog).noquote()
        << QStringLiteral("records reach the log again; %1 were lost in %2 s (%3 lost)")
               .arg(m_losses.failures())
               .arg(std::chrono::duration_cast<std::chrono::seconds>(m_losses.lasted(now)).count())
               .arg(m_lost);
    if (m_onWritableChanged)
        m_onWritableChanged(true);
}

ZvResult CanLogWriter::writecanlog(canmsg20& record) {
    if (!openHourOf(record.time)) {
        lose(record, "log file cannot be opened");
        return ZvResult::NotOpen;
    }
    const int64_t size = m_file.size();
    if (size < 0)
        return lose(record, "size of the log file unknown");
    // The end as the file has it, not as this writer last left it, so that a file cut back by a
    // failed write or replaced by a repair is continued where it really ends. A torn record left
    // there by a crash is overwritten, so that the file stays on the record grid.
    const int64_t end = size / recordSize * recordSize;
    if (end != size) {
        ++m_tornTails;
        qCWarning(lcCanLog).noquote()
            << QStringLiteral("%1: torn record of %2 bytes at the end overwritten")
                   .arg(m_file.path())
                   .arg(size - end);
    }
    if (end > largestOffset)
        return lose(record, "log file of this hour is full");

    canmsg20 out = record;
    out.position = makeCanPosition(static_cast<uint32_t>(end), canLine(record));
    if (!m_file.writeAt(end, &out, recordSize)) {
        // Whatever part of the record reached the file goes again: readers must never meet half
        // a record, and the next record belongs at this offset.
        if (!m_file.truncate(end))
            qCWarning(lcCanLog).noquote()
                << QStringLiteral("%1: part of a failed record could not be cut off at %2")
                       .arg(m_file.path())
                       .arg(end);
        return lose(record, "write failed");
    }
    record = out;
    landed();
    return ZvResult::Done;
}

void CanLogWriter::closecanlog() {
    m_file.close();
    m_openHour.reset();
}
