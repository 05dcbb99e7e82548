#pragma once

#include "shared/link/progdisplayfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/statusfile.h"
#include "shared/services/failurerun.h"

#include <QString>

// The resets of a server start: both status files and the display images made anew, every record
// empty. A reset that fails (a full disk) leaves its file as it was and stays due; run() tries the
// resets still due again, so the main program calls it on a timer until all are done. The second
// status file is reset only once the first is. Failures are logged as a run: the first at once,
// then at most once a minute how many tries failed since, and the end of the run with how long
// it lasted. One thread calls run(); filesWhole() may be asked from any.
class ServerResets {
  public:
    ServerResets(StatusFiles& status, ProgDisplayFile& displays);

    // Tries each reset still due; nothing when all are done.
    void run(FailureRun::Clock::time_point now);
    bool done() const { return m_status.done && m_status2.done && m_display.done; }
    // Results of the latest tries: the first status file's failure, else the second's.
    ZvResult statusResult() const;
    ZvResult displayResult() const { return m_display.result; }
    // Both status files and the display image file are there at their full size.
    bool filesWhole() const;

  private:
    struct Step {
        ZvResult result = ZvResult::Done;
        bool done = false;
    };
    void attempt(Step& step, const QString& path, ZvResult result, const QString& reason,
                 QStringList& failures);

    StatusFiles& m_files;
    ProgDisplayFile& m_displays;
    Step m_status;
    Step m_status2;
    Step m_display;
    FailureRun m_run;
};
