#pragma once

#include "apps/panel/panelscan.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The station panel's scan thread: runs PanelScan passes over the history copy and hands each
// finished pass to the GUI. The rings belong to the thread while the data-ready flag is clear
// and to the GUI while it is set; the GUI reads them (ringcount, getringentry) and gives them
// back with releasedata, after which the thread starts its next pass. Created resting; start()
// sets it going; terminate() (or the destructor) stops and joins it, also during its wait.
class ZVPanelScan {
  public:
    using OptionsSource = std::function<PanelOptions()>;
    // Called on the thread: the GUI hands the text on to its own thread.
    using NoticeHandler = std::function<void(const QString&)>;
    using Clock = std::function<ZvDateTime()>;

    ZVPanelScan(QString copyPath, OptionsSource options, NoticeHandler notice = {},
                Clock clock = {}, std::chrono::milliseconds poll = std::chrono::milliseconds(200));
    ~ZVPanelScan();
    ZVPanelScan(const ZVPanelScan&) = delete;
    ZVPanelScan& operator=(const ZVPanelScan&) = delete;

    void start();
    void terminate();

    bool dataready() const { return m_ready.load(std::memory_order_acquire); }
    int ringcount(int ring) const;
    // Copies entry n of the ring into record (in any case); false when the entry is not held or
    // both its offset and error number are 0. Only while dataready().
    bool getringentry(int n, int ring, transport& record) const;
    void releasedata();
    // The next pass confirms by this mask (confirmMaskAll or confirmMaskIncomplete).
    void setconfirmmask(uint16_t mask) { m_mask.store(mask, std::memory_order_release); }
    uint64_t passes() const { return m_passes.load(std::memory_order_acquire); }

  private:
    void run();

    const QString m_copyPath;
    const OptionsSource m_options;
    const NoticeHandler m_notice;
    const Clock m_clock;
    const std::chrono::milliseconds m_poll;
    std::unique_ptr<PanelScan> m_scan; // the thread's own, read by the GUI while ready
    std::atomic<bool> m_ready{false};
    std::atomic<uint16_t> m_mask{0};
    std::atomic<uint64_t> m_passes{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false; // guarded by m_mutex
    std::thread m_thread;
};

// The message of a finished mass confirm: "Shift+F11 Done!" only when nothing failed.
QString manconfirmtext(const ManConfirmCounts& counts);
