/*
 * Runs a DeviceScanner on the second scanner's thread and turns its requests to the owner into
 * signals.
 */
#include "apps/main/canscan2.h"

CANscan2::CANscan2(TZVFE& link, properties settings, ZoneMarkers& markers,
                   SampleBottleHandler recordSampleBottle)
    : ScanThread("CANscan2"), m_link(link), m_settings(std::move(settings)), m_markers(markers),
      m_recordSampleBottle(std::move(recordSampleBottle)) {}

void CANscan2::Execute() {
    StatusHooks hooks;
    hooks.TriggerErrorMail = [this](int kind) { Q_EMIT errorMailWanted(kind); };
    // A plain call without a signal, so the handler runs on this thread.
    hooks.RecordSampleBottle = m_recordSampleBottle;
    DeviceScanner scanner(m_link, m_settings, m_markers, std::move(hooks),
                          [this] { Q_EMIT beepWanted(); });
    follow(scanner);
}
