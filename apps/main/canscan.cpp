#include "apps/main/canscan.h"

#include "apps/main/scannerlog.h"

#include <QTimer>

TCANscan::TCANscan(TZVFE& link, ScanWiring wiring, std::chrono::milliseconds interval,
                   QObject* parent)
    : QObject(parent), Poller(new QTimer(this)), m_link(link), m_wiring(std::move(wiring)) {
    setObjectName(QStringLiteral("CANscan"));
    Poller->setInterval(interval);
    connect(Poller, &QTimer::timeout, this, &TCANscan::PollerTimer);
}

TCANscan::~TCANscan() {
    StopScanning();
    // A scanner's own part is destroyed before its thread base waits for the thread: wait here,
    // while the whole scanner still exists.
    for (ScanThread* thread :
         {static_cast<ScanThread*>(m_scan1.get()), static_cast<ScanThread*>(m_scan2.get())})
        if (thread)
            thread->wait();
    m_scan1.reset();
    m_scan2.reset();
}

void TCANscan::PollerTimer() {
    if (!m_scan1) {
        m_scan1 = std::make_unique<CANscan1>(m_link, m_wiring.handlemessage);
        connect(m_scan1.get(), &QThread::finished, this, &TCANscan::scan1Ended);
        ++m_scan1Starts;
        m_scan1->start();
    }
    if (!m_scan2) {
        // The copy is taken here, on the thread that owns the settings.
        properties settings = m_wiring.getproperties ? m_wiring.getproperties() : properties{};
        m_scan2 = std::make_unique<CANscan2>(m_link, std::move(settings), m_markers,
                                             m_wiring.RecordSampleBottle);
        connect(m_scan2.get(), &QThread::finished, this, &TCANscan::scan2Ended);
        connect(m_scan2.get(), &CANscan2::errorMailWanted, this, [this](int kind) {
            if (m_wiring.TriggerErrorMail)
                m_wiring.TriggerErrorMail(kind);
        });
        connect(m_scan2.get(), &CANscan2::beepWanted, this, [this] {
            if (m_wiring.beep)
                m_wiring.beep();
        });
        ++m_scan2Starts;
        m_scan2->start();
    }
}

void TCANscan::StopScanning() {
    Poller->stop();
    if (m_scan1)
        m_scan1->Terminate();
    if (m_scan2)
        m_scan2->Terminate();
}

void TCANscan::notice(int line, const QString& text) {
    qCWarning(scannerCategory).noquote() << text;
    if (m_wiring.setline)
        m_wiring.setline(line, text);
}

// With Poller stopped the program is ending: the thread stays where it is, to be waited for.
void TCANscan::scan1Ended() {
    if (!Poller->isActive() || !m_scan1)
        return;
    notice(scan1Line, QStringLiteral("Scanthread-1 terminated!"));
    m_scan1->wait();
    m_scan1.reset();
}

void TCANscan::scan2Ended() {
    if (!Poller->isActive() || !m_scan2)
        return;
    notice(scan2Line, QStringLiteral("debug scan2"));
    m_scan2->wait();
    m_scan2.reset();
}
