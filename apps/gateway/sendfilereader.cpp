#include "apps/gateway/sendfilereader.h"

#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(sendFilesCategory, "zelva.gateway.sendfiles")

constexpr int64_t recordSize = sizeof(canmsg20);
// A file that refuses to be deleted at start is tried this many more times.
constexpr int deleteRetries = 5;
// Names tried for a new file when the one made from the date and counter exists already.
constexpr int nameAttempts = 16;

constexpr qsizetype namePrefixLength = 11; // "ZV20SendCAN"
constexpr qsizetype dateLength = 8;
constexpr qsizetype counterLength = 4;

// The name after a send file's name on the same date: its counter plus one. Empty when the
// counter is spent.
QString nameAfter(const QString& name) {
    bool ok = false;
    const uint counter =
        QStringView(name).mid(namePrefixLength + dateLength, counterLength).toUInt(&ok, 16);
    if (!ok || counter >= 0xFFFF)
        return {};
    return name.left(namePrefixLength + dateLength) +
           QStringLiteral("%1").arg(counter + 1, counterLength, 16, QChar(u'0')).toUpper() +
           name.mid(namePrefixLength + dateLength + counterLength);
}

} // namespace

std::function<ZvDateTime()> SendFileReader::defaultNow() {
    return [] { return zvclock::now(); };
}

SendFileReader::SendFileReader(const QString& dataFolder, std::function<ZvDateTime()> now)
    : m_folder(zvpath::folder(zvpath::join(dataFolder, canDataFolderName()))),
      m_now(std::move(now)), m_finder(dataFolder) {}

SendRead SendFileReader::readsendcan(canmsg20& record) {
    QString first;
    if (m_finder.findsendcan(SendFindMode::First, first) != ZvResult::Done) {
        m_file.close();
        m_readPath.clear();
        m_offset = 0;
        return SendRead::NoFile;
    }
    // Another oldest file than the one being read means that one is gone (deleted by this reader
    // or by hand): its offset has no meaning in the new file, which is read from its start.
    if (m_readPath != first && !openRead(first))
        return SendRead::OpenFailed;
    const int64_t size = m_file.size();
    if (size < 0)
        return SendRead::OpenFailed;
    if (size - m_offset >= recordSize)
        return readAt(record);
    if (size == m_offset)
        return moveOn(record);
    // Part of a record: a writer is busy, or one crashed in the middle of it; the lock tells
    // them apart once a newer file lets the reader move on.
    const SendRead moved = moveOn(record);
    return moved == SendRead::NothingNew ? SendRead::Incomplete : moved;
}

bool SendFileReader::openRead(const QString& path) {
    m_offset = 0;
    if (m_file.open(path, RecordFile::Access::ReadOnly)) {
        m_readPath = path;
        return true;
    }
    m_file.close();
    m_readPath.clear();
    return false;
}

SendRead SendFileReader::readAt(canmsg20& record) {
    canmsg20 read{};
    if (m_file.readAt(m_offset, &read, recordSize) != recordSize)
        return SendRead::Incomplete;
    m_offset += recordSize;
    record = read;
    if (m_offset > rotateAbove)
        newsendfile();
    return SendRead::Delivered;
}

SendRead SendFileReader::moveOn(canmsg20& record) {
    QString next;
    if (m_finder.findsendcan(SendFindMode::Next, next) != ZvResult::Done)
        return SendRead::NothingNew;
    // The finished file stays until the next one has content, so the writers' newest file is
    // never one that is about to be deleted.
    if (QFileInfo(next).size() <= 0)
        return SendRead::NothingNew;

    int64_t torn = 0;
    switch (removeFinishedSendFile(m_readPath, m_offset, torn)) {
    case SendFileRemoval::Busy:
        ++m_deferred;
        return SendRead::NothingNew;
    case SendFileRemoval::Grew:
        ++m_deferred;
        return readAt(record);
    case SendFileRemoval::Failed:
        // Moving on without deleting it would make it the oldest file again at the next call,
        // read from its start: every telegram in it would go out twice.
        if (m_removalFailures.fail(std::chrono::steady_clock::now()))
            qCWarning(sendFilesCategory).noquote()
                << QStringLiteral("%1: read to its end but cannot be deleted; later send files "
                                  "wait (%2 tries)")
                       .arg(m_readPath)
                       .arg(m_removalFailures.unlogged());
        return SendRead::NothingNew;
    case SendFileRemoval::Removed:
        break;
    }
    if (m_removalFailures.succeed(std::chrono::steady_clock::now()))
        qCInfo(sendFilesCategory).noquote()
            << QStringLiteral("%1 deleted after %2 s; later send files go on")
                   .arg(m_readPath)
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(
                            m_removalFailures.lasted(std::chrono::steady_clock::now()))
                            .count());
    if (torn > 0) {
        ++m_tornTails;
        qCWarning(sendFilesCategory).noquote()
            << QStringLiteral("%1: torn record of %2 byte(s) at its end lost, %3 in all")
                   .arg(m_readPath)
                   .arg(torn)
                   .arg(m_tornTails);
    }
    if (!openRead(next))
        return SendRead::OpenFailed;
    return readsendcan(record);
}

SendFileReader::Listing SendFileReader::listSendFiles() const {
    Listing listing;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!isSendFileName(name))
            continue;
        ++listing.count;
        if (name > listing.newest)
            listing.newest = name;
    }
    return listing;
}

bool SendFileReader::newsendfile() {
    const Listing listing = listSendFiles();
    if (listing.count >= 2)
        return false;
    if (!QDir().mkpath(m_folder)) {
        qCWarning(sendFilesCategory).noquote()
            << QStringLiteral("%1: folder cannot be made; no new send file").arg(m_folder);
        return false;
    }
    QString name = sendcanname(true);
    for (int attempt = 0; attempt < nameAttempts && !name.isEmpty(); ++attempt) {
        // Writers append to the last name: a new file that sorts before the newest one (the
        // clock was set back) would never be written to, so it continues the newest's date.
        if (!listing.newest.isEmpty() && name <= listing.newest)
            name = nameAfter(listing.newest);
        if (name.isEmpty())
            break;
        if (createSendFile(name))
            return true;
        if (!QFileInfo::exists(zvpath::join(m_folder, name)))
            break;
        name = nameAfter(name);
    }
    qCWarning(sendFilesCategory).noquote()
        << QStringLiteral("%1: no new send file could be made").arg(m_folder);
    return false;
}

bool SendFileReader::createSendFile(const QString& name) {
    // Never onto an existing file: truncating it would drop telegrams not yet read.
    QFile file(zvpath::join(m_folder, name));
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void SendFileReader::clearsendfiles() {
    m_file.close();
    m_readPath.clear();
    m_offset = 0;
    int failures = 0;
    QString first;
    while (m_finder.findsendcan(SendFindMode::First, first) == ZvResult::Done) {
        if (QFile::remove(first)) {
            failures = 0;
            continue;
        }
        if (++failures > deleteRetries) {
            qCWarning(sendFilesCategory).noquote()
                << QStringLiteral("%1: old send file cannot be deleted").arg(first);
            break;
        }
    }
    newsendfile();
}

QString SendFileReader::sendcanname(bool newName) {
    const ZvDateTime now = m_now();
    if (!m_named) {
        m_named = true;
        m_namedAt = now;
    }
    if (newName) {
        ++m_counter;
        m_namedAt = now;
    }
    const int day = decodeDateTime(m_namedAt).day;
    if (day != m_counterDay) {
        m_counter = 0;
        m_counterDay = day;
    }
    return sendFileName(m_namedAt, m_counter);
}
