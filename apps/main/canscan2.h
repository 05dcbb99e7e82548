#pragma once

#include "apps/main/devicescanner.h"
#include "apps/main/scanthread.h"
#include "apps/main/statusupdater.h"
#include "apps/main/zonemarkers.h"
#include "shared/link/properties.h"

#include <QObject>

#include <cstdint>
#include <functional>

class TZVFE;

// What a sample telegram hands to the customer module; called on the second scanner's thread.
using SampleBottleHandler = std::function<void(uint16_t id, uint16_t bottle, ZvDateTime time)>;

// The second scanner thread: device status records and station display images from the
// telegrams that arrive after its start. What it asks of the main thread (the e-mail checks,
// the beep) it hands over by the signals below, which reach the owner queued.
class CANscan2 : public ScanThread {
    Q_OBJECT

  public:
    // link and markers must outlive the thread. settings: the copy this run works with.
    CANscan2(TZVFE& link, properties settings, ZoneMarkers& markers,
             SampleBottleHandler recordSampleBottle);

  Q_SIGNALS:
    void errorMailWanted(int kind);
    void beepWanted();

  protected:
    void Execute() override;

  private:
    TZVFE& m_link;
    properties m_settings;
    ZoneMarkers& m_markers;
    SampleBottleHandler m_recordSampleBottle;
};
