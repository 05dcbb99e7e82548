#pragma once

#include "shared/services/filelock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The customer exchange files, shared by the main program's sample module, the station panel's
// reading module and the customer database interface DravikIF:
//
// - "dravik_out.zvw" (local data directory): one section per mixer, named by the mixer id, with
//   the eight batch keys; written by DravikIF every second, read by the main program.
// - "dravik_in.zvw" (local data directory): section "probe" with "bottle" (4 hexadecimal
//   digits), "time" (arrival) and "send" ("1" pending, "0" handled); a one-slot mailbox written
//   by the main program and cleared by DravikIF.
// - "dravik_TBH_List.zvw" (shared data folder): one section "bottle" + 4 hexadecimal digits per
//   sample bottle with MISCHER_ID, PROBE_AM and the eight batch keys; written by the main
//   program, read by DravikIF and the station panel.
//
// All three are ini files. "dravik_in.zvw" and "dravik_TBH_List.zvw", which readers outside the
// suite expect as 8-bit text, are written in Windows-1252 (codepageini.h) and read in that form
// and in the UTF-8 form of the suite's own store, which they had before; "dravik_out.zvw" is a
// file of the store (IniDocument). Every write replaces the whole file atomically, so readers
// never see half a file and need no lock. Every read-modify-write takes the file's ExchangeLock,
// so that a request written by one program between another's read and write is never
// overwritten unseen.
namespace exchangefiles {

inline constexpr char16_t outFileName[] = u"dravik_out.zvw";
inline constexpr char16_t inFileName[] = u"dravik_in.zvw";
inline constexpr char16_t bottleListFileName[] = u"dravik_TBH_List.zvw";

// A database value that was empty (no row or NULL), and a mixer whose read failed.
inline constexpr char16_t emptyValue[] = u"- - -";
inline constexpr char16_t failedValue[] = u"---";

constexpr int batchKeyCount = 8;
// CHAR_ID, DVK_CHAR_NR, AUF_NR, PROD_ID, PROD_VERSION, PROD_ALTERNATIVE, PROD_NAME,
// DATUM_AENDERUNG: the order of the file, of the grid columns and of the database columns.
const std::array<QString, batchKeyCount>& batchKeys();

QString outFilePath(const QString& localdir);
QString inFilePath(const QString& localdir);
QString bottleListPath(const QString& dbdir);

// "bottle" + the bottle number as four upper-case hexadecimal digits.
QString bottleSection(uint16_t bottle);
// The bottle number as it stands in "dravik_in.zvw" and in RFID_ID.
QString bottleText(uint16_t bottle);

// Date-times in the exchange files: the plant PCs' regional text "dd.MM.yyyy hh:mm:ss".
QString formatTime(const QDateTime& time);
// Also takes the date alone and a time without seconds; nothing for any other text.
std::optional<QDateTime> parseTime(const QString& text);

// The advisory lock of one exchange file (see filelock.h): "<file>.lock" beside it.
class ExchangeLock {
  public:
    static constexpr int defaultTimeoutMs = 2000;
    explicit ExchangeLock(const QString& exchangeFilePath, int timeoutMs = defaultTimeoutMs)
        : m_lock(exchangeFilePath, timeoutMs) {}
    bool isLocked() const { return m_lock.isLocked(); }
    const QString& errorString() const { return m_lock.errorString(); }

  private:
    FileLock m_lock;
};

using BatchValues = std::array<QString, batchKeyCount>;

struct MixerBatch {
    QString mixerId;
    BatchValues values; // an empty value is written as emptyValue
};

// Writes the mixers' sections into "dravik_out.zvw" under its lock; the sections of other
// mixers already in the file stay. False with a reason in error when nothing was written.
bool writeBatchData(const QString& path, const QList<MixerBatch>& mixers, QString* error);
// The eight values of one mixer's section (empty where a key is missing).
BatchValues readBatchData(const QString& path, const QString& mixerId);
// The same, but nothing (with a reason) when the file exists and cannot be read; a missing file
// gives empty values.
std::optional<BatchValues> readBatchData(const QString& path, const QString& mixerId,
                                         QString* error);

struct SampleRequest {
    QString bottle; // as written; "---" when the key is missing
    QString time;   // as written; empty when the key is missing
    bool send = false;

    friend bool operator==(const SampleRequest&, const SampleRequest&) = default;
};

// The request in "dravik_in.zvw"; nothing (with a reason) when the file exists but cannot be
// read. A missing file is no request.
std::optional<SampleRequest> readSampleRequest(const QString& path, QString* error);
// Posts a request (send = "1") under the lock, replacing whatever the slot held.
bool writeSampleRequest(const QString& path, uint16_t bottle, const QDateTime& time,
                        QString* error);

enum class ClearResult {
    Cleared,  // the handled request was marked "0"
    Replaced, // another request stands in the file now; it stays pending
    Failed,   // lock, read or write failed; the file is unchanged
};
// Marks the request handled, but only when the file still holds the very request that was
// handled (same bottle and time): a newer request is never cleared unseen.
ClearResult clearSampleRequest(const QString& path, const SampleRequest& handled, QString* error);

struct BottleRecord {
    QString mixerId;   // MISCHER_ID
    QString sampledAt; // PROBE_AM
    BatchValues values;
};

// A bottle's section of the bottle list, with `missing` for each key the list does not hold (a
// key written with an empty value reads as empty); nothing (with a reason) when the file exists
// but cannot be read.
std::optional<BottleRecord> readBottle(const QString& path, const QString& bottle, QString* error,
                                       const QString& missing = QString());
// Adds or replaces a bottle's section under the lock.
bool writeBottle(const QString& path, uint16_t bottle, const BottleRecord& record, QString* error);

} // namespace exchangefiles
