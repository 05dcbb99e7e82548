#pragma once

#include "apps/panel/paneloptions.h"
#include "apps/panel/transportring.h"
#include "shared/model/historyblockreader.h"
#include "shared/model/zvfahrt.h"
#include "shared/plant/historyconfirm.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Ring bit 0: sent by an own station (ring 0, "Send"); bit 1: addressed to one (ring 1,
// "Arrived").
uint8_t classifytransport(const transport& record, const std::vector<int32_t>& destinations);

// Whether the panel shows the transport, from the records of its TAN chain (read with chain):
// a record that a later record of its transport has overtaken is left out, and an arrived
// transport whose continuation is confirmed too.
bool filterchain(const transport& record, TZVFahrt& chain);

// The confirm masks that Shift+F11 offers: every transport but the automatically confirmed
// ones, or only those that did not arrive either.
inline constexpr uint16_t confirmMaskAll = transportFlagNoConfirm;
inline constexpr uint16_t confirmMaskIncomplete = transportFlagNoConfirm | transportFlagArrivalMail;

// What one mass confirm over the rings did.
struct ManConfirmCounts {
    uint64_t confirmed = 0; // flags written
    uint64_t left = 0;      // the history's record had meanwhile a bit of the mask, or bit 4
    uint64_t failed = 0;    // record gone from its offset, lock or file not had, write failed
};

// The scan passes of the station panel over this PC's history copy, without the thread: each
// pass rebuilds both rings from the oldest record they held to the end of the file.
class PanelScan {
  public:
    // copyPath: the history copy the passes read; the master history is only written, by the
    // mass confirm.
    explicit PanelScan(const QString& copyPath);

    // One pass: readpass, then compact.
    void pass(const PanelOptions& options, ZvDateTime now) {
        readpass(options);
        compact(options, now);
    }
    // Rebuilds both rings from the next start to the end of the copy: read, classify, filter,
    // push; then moves the next start.
    void readpass(const PanelOptions& options);
    // Orders both rings. A mass confirm comes between readpass and compact, so that the records
    // it confirmed leave the attention end of the rings in the same pass.
    void compact(const PanelOptions& options, ZvDateTime now);
    // Confirms the rings' records whose flags have none of the mask's bits in the master history
    // at masterPath, each read afresh there under the history lock (confirmrecord).
    ManConfirmCounts setmanconfirm(const QString& masterPath, uint16_t mask);

    const TransportRing& ring(int n) const { return m_rings[n]; }
    uint32_t scanstart() const { return m_scanstart; }
    // Records read by the last pass.
    uint64_t lastread() const { return m_lastread; }
    // Damaged records the passes stepped over, each pass's also reported in "zelva.panel".
    uint64_t skippedrecords() const { return m_reader.skippedrecords(); }

  private:
    HistoryBlockReader m_reader;
    TZVFahrt m_chain;
    std::array<TransportRing, 2> m_rings;
    uint32_t m_scanstart = 0;
    uint64_t m_lastread = 0;
};
