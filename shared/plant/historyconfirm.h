#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"
#include "shared/plant/historylock.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>

// How a mass confirm goes through the history.
struct ConfirmOptions {
    // A record with any of these flag bits keeps its flags. The main program passes the
    // confirmed bit itself (every transport is confirmed); the station panel adds the bits of
    // transports it leaves alone (arrived, confirmed automatically).
    uint16_t excludeMask = transportFlagConfirmed;
    // Records handled under one taking of the history lock, and the pause after each batch, in
    // which the event processing and other programs (which look for the lock every few
    // milliseconds) get their turn.
    int batchRecords = 1024;
    std::chrono::milliseconds pause{15};
    int lockTimeoutMs = 5000;
};

// What one mass confirm did.
struct ConfirmCounts {
    // Done when it went through to the end of the history (also an empty or missing one);
    // NotOpen when the history or its lock could not be had; Refused when a read failed.
    ZvResult result = ZvResult::Done;
    bool interrupted = false;
    uint64_t confirmed = 0;    // records given the confirmed flag
    uint64_t left = 0;         // records whose flags hit the exclusion mask
    uint64_t damaged = 0;      // records not carrying their own offset, left alone
    uint64_t failedWrites = 0; // flag writes that did not reach the file
};

// Sets the confirmed flag (bit 4) in every transport of the history at historyPath whose flags
// have none of the mask's bits, from the first record to the end of the file, records appended
// meanwhile included. Only the flags word of a record is written, under the history lock, after
// reading the record afresh under that lock: a completion, a link or a confirmation that another
// writer made is never overwritten. The zero record that begins a history of the plant link
// stands for no transport and is left alone, and so is every record that does not carry its own
// offset. interrupt, when set, ends the run after the current batch.
ConfirmCounts confirmhistory(const QString& historyPath, const ConfirmOptions& options,
                             const std::atomic<bool>* interrupt = nullptr);

// Confirms one transport, as the station panel does: under the history lock, the record at
// offset must carry its own offset and the TAN; when its flags have none of the mask's bits, the
// confirmed flag is set in its flags word. Done when the flag was set now; NoMore when the mask
// keeps the record as it is or it is confirmed already; NotFound when no record of that TAN is at
// that offset; NotOpen when the history or its lock could not be had; Refused when the write
// failed.
ZvResult confirmrecord(const QString& historyPath, HistoryOffset offset, Tan tan,
                       uint16_t excludeMask, int lockTimeoutMs = HistoryLock::defaultTimeoutMs);

// The flags a writer puts on file when it rewrites a whole record from a copy it holds: its own
// flags, with the confirmation that the record carries on file meanwhile (read under the lock).
constexpr uint16_t mergeConfirmed(uint16_t ours, uint16_t onFile) {
    return static_cast<uint16_t>(ours | (onFile & transportFlagConfirmed));
}
