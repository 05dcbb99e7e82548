#pragma once

#include <QTimer>

#include <functional>

class QProgressBar;
class QPushButton;
class Statistik;

// One run of a statistics window's own thread as the window shows it: the progress bar and the
// cancel button appear while the thread counts, a poller moves the bar, and once the thread rests
// both disappear and the window draws the results. The cancel button stops the thread; what it
// counted until then is drawn like a whole run.
class StatisticsRun {
  public:
    static constexpr int pollInterval = 200;

    struct Hooks {
        std::function<void()> place;    // puts the button (and bar) over the window
        std::function<void()> finished; // takes the results once the thread rests
    };

    StatisticsRun(Statistik& statistik, QProgressBar& bar, QPushButton& cancel, Hooks hooks);

    // Hands the thread a job unless one runs or is still being polled; false then.
    bool start();
    void poll();
    bool running() const { return m_poller.isActive(); }

  private:
    Statistik& m_statistik;
    QProgressBar& m_bar;
    QPushButton& m_cancel;
    Hooks m_hooks;
    QTimer m_poller;
};
