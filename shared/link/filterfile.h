#pragma once

#include "shared/model/resultcodes.h"

#include <QString>

#include <array>
#include <cstdint>

inline QString filterFileName() { return QStringLiteral("ZVFilter.zvw"); }

// The history viewer's filter as stored, at the start of the filter file. This store knows of it
// only the time of the last save, a date-time at byte 16.
inline constexpr int filterRecordSize = 172;
inline constexpr int filterSaveTimeOffset = 16;
using FilterRecord = std::array<uint8_t, filterRecordSize>;

// The filter file of the shared data folder. Every call opens the file for itself and closes it
// again, so calls share nothing and need no lock.
class FilterFile {
  public:
    explicit FilterFile(const QString& dbdir);

    const QString& path() const { return m_path; }

    // Stamps record with the current time and writes it, creating the file when missing. Done,
    // NotOpen, or Refused when the write failed; record changes only on Done.
    ZvResult savefilter(FilterRecord& record) const;
    // Done; NoMore for an empty file; NotOpen; Refused for a file shorter than a record or a failed
    // read. record changes only on Done.
    ZvResult loadfilter(FilterRecord& record) const;

  private:
    const QString m_path;
};
