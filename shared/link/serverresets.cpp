/*
 * Carries out the resets of the two status files and the display images, repeating on later calls
 * those that failed. Each call to run() tries the steps still due, collects the failures through
 * attempt() and hands the combined outcome to m_run, which decides whether it is logged.
 * filesWhole() judges by the files on disk and not by the steps.
 */
#include "shared/link/serverresets.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcResets, "zelva.link")

bool wholeAt(const QString& path, int64_t size) {
    const QFileInfo info(path);
    return info.isFile() && info.size() == size;
}

} // namespace

ServerResets::ServerResets(StatusFiles& status, ProgDisplayFile& displays)
    : m_files(status), m_displays(displays) {}

void ServerResets::run(FailureRun::Clock::time_point now) {
    // Without this, calls after the last success would report success to m_run again and again.
    if (done())
        return;
    QStringList failures;
    QString reason;
    if (!m_status.done) {
        const ZvResult result = m_files.status().reset(&reason);
        attempt(m_status, m_files.status().path(), result, reason, failures);
    }
    // Tested after the first try, so both status files can be finished in one call.
    if (m_status.done && !m_status2.done) {
        const ZvResult result = m_files.status2().reset(&reason);
        attempt(m_status2, m_files.status2().path(), result, reason, failures);
    }
    // Does not depend on the status files: the display images are reset even while those keep
    // failing.
    if (!m_display.done) {
        const ZvResult result = m_displays.resetprogfile(&reason);
        attempt(m_display, m_displays.path(), result, reason, failures);
    }
    // An empty list means that all three are done: a step still due has either just failed or
    // waits for the first status file, which then has failed itself.
    if (failures.isEmpty()) {
        if (m_run.succeed(now))
            qCWarning(lcResets).noquote()
                << "the status files and display images are whole and empty again, after"
                << std::chrono::duration_cast<std::chrono::seconds>(m_run.lasted(now)).count()
                << "s and" << m_run.failures() << "failed tries";
        return;
    }
    if (!m_run.fail(now))
        return;
    if (m_run.failures() == 1)
        qCWarning(lcResets).noquote()
            << "the status files and display images could not be made anew; the files stay as"
               " they were and the reset is tried again:"
            << failures.join(QStringLiteral("; "));
    else
        qCWarning(lcResets).noquote()
            << "the reset of the status files and display images failed" << m_run.unlogged()
            << "more times:" << failures.join(QStringLiteral("; "));
}

void ServerResets::attempt(Step& step, const QString& path, ZvResult result, const QString& reason,
                           QStringList& failures) {
    step.result = result;
    step.done = result == ZvResult::Done;
    if (!step.done)
        failures << QStringLiteral("%1 (result %2: %3)")
                        .arg(QFileInfo(path).fileName())
                        .arg(static_cast<int>(result))
                        .arg(reason);
}

ZvResult ServerResets::statusResult() const {
    // While the first file is due, the second has not been tried and still holds its initial Done,
    // which would hide the failure. Before the first run() the answer is Done as well, so ask
    // done() whether the resets have happened.
    return m_status.done ? m_status2.result : m_status.result;
}

bool ServerResets::filesWhole() const {
    // Reads only paths and the disk, none of the steps that run() changes. A file longer than its
    // record count times the record size fails just like a shorter one.
    return wholeAt(m_files.status().path(), statusRecordCount * int64_t{sizeof(zvstatus)}) &&
           wholeAt(m_files.status2().path(), statusRecordCount * int64_t{sizeof(zvstatus2)}) &&
           wholeAt(m_displays.path(), progdisplayRecordCount * int64_t{sizeof(progdisplay)});
}
