#pragma once

#include "apps/tools/filemanager/cleanupworker.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class TLanguage;

// The clean-up tool's fixed run, one state every two seconds: reset the count, delete the log
// files older than a year, free disk space, show the count, close. Each deleting step runs on
// the worker while the two-second timer rests; the run goes on two seconds after the step ends.
class CleanupSequence : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds tickInterval{2000};

    enum class State : int {
        ResetCount = 0,
        YearStep = 1,
        SpaceStep = 2,
        ShowCount = 3,
        Close = 4,
    };

    CleanupSequence(CleanupWorker& worker, TLanguage& language, QObject* parent = nullptr);

    // The run begins: the first state follows after two seconds. Only the first call counts.
    void start();
    // One state of the run.
    void tick();

    State state() const { return m_state; }
    int deleted() const { return m_deleted; }
    bool ticking() const { return m_timer.isActive(); }

  Q_SIGNALS:
    // The status line; an empty text clears it.
    void statusChanged(const QString& text);
    // The file a step is looking at, as a full path.
    void examining(const QString& path);
    // The space step ended: the window comes back if it was minimised.
    void restoreRequested();
    void closeRequested();

  private:
    void stepDone(logcleanup::CleanupRule rule, int deleted);

    CleanupWorker& m_worker;
    TLanguage& m_language;
    QTimer m_timer;
    State m_state = State::ResetCount;
    int m_deleted = 0;
    bool m_started = false;
};
