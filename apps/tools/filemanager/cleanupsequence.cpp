#include "apps/tools/filemanager/cleanupsequence.h"

#include "shared/services/language.h"

namespace {

constexpr int textYearStep = 92;
constexpr int textFilesDeleted = 93;
constexpr int textSpaceStep = 94;

} // namespace

CleanupSequence::CleanupSequence(CleanupWorker& worker, TLanguage& language, QObject* parent)
    : QObject(parent), m_worker(worker), m_language(language) {
    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &CleanupSequence::tick);
    connect(&m_worker, &CleanupWorker::examining, this, &CleanupSequence::examining);
    connect(&m_worker, &CleanupWorker::stepDone, this, &CleanupSequence::stepDone);
}

void CleanupSequence::start() {
    // A later activation of the window must not run the sequence beside a step that is still
    // deleting, nor restart the two seconds.
    if (m_started)
        return;
    m_started = true;
    m_timer.start();
}

void CleanupSequence::tick() {
    QString status;
    State next = m_state;
    bool closing = false;
    switch (m_state) {
    case State::ResetCount:
        m_deleted = 0;
        next = State::YearStep;
        break;
    case State::YearStep:
        status = m_language.gettext(textYearStep);
        m_timer.stop();
        m_worker.start(logcleanup::CleanupRule::OlderThanAYear);
        next = State::SpaceStep;
        break;
    case State::SpaceStep:
        status = m_language.gettext(textSpaceStep);
        m_timer.stop();
        m_worker.start(logcleanup::CleanupRule::ShortOfSpace);
        next = State::ShowCount;
        break;
    case State::ShowCount:
        status = QString::number(m_deleted) + u' ' + m_language.gettext(textFilesDeleted);
        next = State::Close;
        break;
    case State::Close:
        m_timer.stop();
        closing = true;
        next = State::ResetCount;
        break;
    }
    // Every tick moves to another state, so the status line always follows the tick; an empty
    // text clears it.
    m_state = next;
    Q_EMIT statusChanged(status);
    if (closing)
        Q_EMIT closeRequested();
}

void CleanupSequence::stepDone(logcleanup::CleanupRule rule, int deleted) {
    m_deleted += deleted;
    Q_EMIT statusChanged(QString());
    if (rule == logcleanup::CleanupRule::ShortOfSpace)
        Q_EMIT restoreRequested();
    m_timer.start();
}
