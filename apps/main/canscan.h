#pragma once

#include "apps/main/canscan1.h"
#include "apps/main/canscan2.h"
#include "apps/main/zonemarkers.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;
class TZVFE;

// What the program wires into the scanners. Every member may be left empty.
struct ScanWiring {
    // The block transfer's watch (TBlockTrans::handlemessage); called on the first scanner's
    // thread with every telegram of a block.
    BlockHandler handlemessage;
    // The settings as TSettings::getproperties gives them; asked for on the owner's thread each
    // time a second scanner is started, which works with that copy.
    std::function<properties()> getproperties;
    // The e-mail notifications' TriggerErrorMail; called on the owner's thread.
    std::function<void(int kind)> TriggerErrorMail;
    // The customer module's RecordSampleBottle; called on the second scanner's thread.
    SampleBottleHandler RecordSampleBottle;
    // The PC's beep; called on the owner's thread.
    std::function<void()> beep;
    // A line of the message window (TZVMsg::setline); called on the owner's thread.
    std::function<void(int line, const QString& text)> setline;
};

// The owner of the main program's two log scanners. Its timer Poller starts each scanner thread
// that is not running, and so starts anew a thread whose body ended by an error; StopScanning
// stops the timer and asks both threads to end. Lives on the main thread; its handlers run there.
class TCANscan : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds pollerInterval{5000};
    // The message-window lines of the scanners' ends.
    static constexpr int scan1Line = 0;
    static constexpr int scan2Line = 1;

    // link must outlive the object. Poller is created stopped; the start-up sequence starts it on
    // the online PC.
    TCANscan(TZVFE& link, ScanWiring wiring, std::chrono::milliseconds interval = pollerInterval,
             QObject* parent = nullptr);
    // Stops scanning and waits for both threads to end.
    ~TCANscan() override;

    QTimer* Poller;

    // One tick of Poller: starts each scanner thread that does not exist.
    void PollerTimer();
    // Stops Poller and asks both threads to end, without waiting for them.
    void StopScanning();

    // The running threads; null while none of that kind exists.
    CANscan1* scan1() const { return m_scan1.get(); }
    CANscan2* scan2() const { return m_scan2.get(); }
    // Threads started since the object was made, of each kind.
    int scan1Starts() const { return m_scan1Starts; }
    int scan2Starts() const { return m_scan2Starts; }

  private:
    void scan1Ended();
    void scan2Ended();
    void notice(int line, const QString& text);

    TZVFE& m_link;
    ScanWiring m_wiring;
    std::unique_ptr<CANscan1> m_scan1;
    std::unique_ptr<CANscan2> m_scan2;
    ZoneMarkers m_markers{};
    int m_scan1Starts = 0;
    int m_scan2Starts = 0;
};
