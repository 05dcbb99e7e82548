/*
 * Builds the plant side bottom up and takes it apart again. The plant link comes first because the
 * block transfer and both scanners hold a reference to it, and the scanners also use the block
 * transfer. Two flags guard the order: m_started stays set for good, so start() works once, while
 * m_running makes a second stop(), such as the destructor's, do nothing.
 */
#include "apps/main/plantside.h"

#include "shared/plant/blocktrans.h"

#include <QTimer>

PlantSide::PlantSide(PlantSideWiring wiring, PlantSideOptions options)
    : m_wiring(std::move(wiring)), m_options(std::move(options)),
      m_histcopy(m_options.mirror, m_options.mirrorInterval) {
    if (m_wiring.historyNotice)
        m_histcopy.setNoticeHandler(m_wiring.historyNotice);
}

PlantSide::~PlantSide() { stop(); }

bool PlantSide::start(const properties& settings) {
    if (m_started)
        return false;
    m_started = true;
    const QString& dbdir = settings.dirs.dbdir;
    m_link.init(dbdir, LinkMode::Server);
    m_blocks = std::make_unique<TBlockTrans>(m_link);

    m_histcopy.copyhistory(dbdir);
    m_histcopy.start();

    ScanWiring scan = m_wiring.scan;
    TBlockTrans* blocks = m_blocks.get();
    // The lambda holds a plain pointer, so m_blocks must outlive m_canscan; stop() resets them in
    // that order.
    scan.handlemessage = [blocks](const canmsg20& record) { blocks->handlemessage(record); };
    if (!scan.getproperties)
        scan.getproperties = [settings] { return settings; };
    m_canscan = std::make_unique<TCANscan>(m_link, std::move(scan), m_options.scanInterval);
    EventScanHooks events = m_wiring.events;
    // Replaces whatever handler the wiring brought for this hook.
    events.HistoryWritable = [this](bool writable) {
        m_writes.report(DataFolderWriter::History, writable);
    };
    m_eventscan =
        std::make_unique<TEventScan>(m_link, *m_blocks, std::move(events), m_options.eventScan);

    m_canscan->Poller->start();
    // The zone flags and the module are set before the event processing's poller starts, so its
    // first poll already finds them.
    for (std::size_t zone = 0; zone < settings.zv13zone.size(); ++zone)
        m_eventscan->SetZoneFlag(static_cast<uint8_t>(zone), settings.zv13zone[zone]);
    if (settings.modul[0])
        m_eventscan->EnableModule(0);
    m_eventscan->Poller->start();
    m_running = true;
    return true;
}

void PlantSide::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_canscan->StopScanning();
    m_eventscan->Poller->stop();
    // The scanners' owner waits for both threads; the first one calls into the block transfer.
    m_canscan.reset();
    m_eventscan.reset();
    m_blocks.reset();
    m_histcopy.terminate();
    m_link.closeall();
}
