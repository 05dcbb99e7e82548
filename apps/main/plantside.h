#pragma once

#include "apps/main/canscan.h"
#include "apps/main/datafolderwrites.h"
#include "apps/main/eventscan.h"
#include "shared/link/properties.h"
#include "shared/link/zvfe.h"
#include "shared/plant/zvhistcopy.h"

#include <chrono>
#include <memory>

class TBlockTrans;

// What the program wires into its plant side. Every member may be left empty; the block
// transfer's watch is wired by the plant side itself, and without getproperties the second
// scanner takes the settings the plant side was started with. The event processing's
// HistoryWritable goes to the plant side's writes(), which the program watches instead.
struct PlantSideWiring {
    ScanWiring scan;
    EventScanHooks events;
    ZVHistCopy::NoticeHandler historyNotice;
};

struct PlantSideOptions {
    std::chrono::milliseconds scanInterval = TCANscan::pollerInterval;
    EventScanOptions eventScan;
    MirrorOptions mirror;
    std::chrono::milliseconds mirrorInterval = ZVHistCopy::defaultInterval;
};

// The plant side of the main program on the online PC, without its windows: the plant link in
// server mode (with its start-up repairs), the block transfer, the two log scanners with the
// block watch wired into the first, the event processing and the history copy thread. start()
// brings them up in the order of the program's start-up and stop() takes them down in reverse,
// waiting for every thread. One start per object, as the plant link opens once.
//
// Lives on the main thread, whose event loop runs the scanners' owner, the event processing's
// timer and the block transfer.
class PlantSide {
  public:
    explicit PlantSide(PlantSideWiring wiring = {}, PlantSideOptions options = {});
    ~PlantSide();
    PlantSide(const PlantSide&) = delete;
    PlantSide& operator=(const PlantSide&) = delete;

    // Opens the plant link on the settings' shared data folder, starts the history copy, the
    // scanners and the event processing with the settings' zone flags (zv13zone) and the
    // customer module (modul[0]). False when the plant side was started before.
    bool start(const properties& settings);
    // Stops the scanners and the event processing, waits for the scanner threads and the history
    // copy, and closes the plant link's files.
    void stop();
    bool running() const { return m_running; }

    TZVFE& link() { return m_link; }
    ZVHistCopy& histcopy() { return m_histcopy; }
    // Null before start and after stop.
    TBlockTrans* blocks() const { return m_blocks.get(); }
    TCANscan* canscan() const { return m_canscan.get(); }
    TEventScan* eventscan() const { return m_eventscan.get(); }
    // Whether the shared data folder takes the plant side's writes; the event processing reports
    // its history writes here, and other writers of the program may report theirs.
    DataFolderWrites& writes() { return m_writes; }

  private:
    PlantSideWiring m_wiring;
    const PlantSideOptions m_options;
    TZVFE m_link;
    DataFolderWrites m_writes;
    ZVHistCopy m_histcopy;
    std::unique_ptr<TBlockTrans> m_blocks;
    std::unique_ptr<TCANscan> m_canscan;
    std::unique_ptr<TEventScan> m_eventscan;
    bool m_started = false;
    bool m_running = false;
};
