#pragma once

#include "apps/main/eventscanner.h"
#include "apps/main/scanthread.h"

class TZVFE;

// The first scanner thread: finds its starting point in the log (waiting in 250-ms steps while
// there is none), then turns every new record into events, sleeping 100 ms whenever the log has
// nothing new. The block transfer's watch runs on this thread.
class CANscan1 : public ScanThread {
  public:
    // link must outlive the thread; handlemessage is called on the thread.
    CANscan1(TZVFE& link, BlockHandler handlemessage);

  protected:
    void Execute() override;

  private:
    TZVFE& m_link;
    BlockHandler m_handlemessage;
};
