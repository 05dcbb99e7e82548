/*
 * Mails zone errors, device errors and transport arrivals, driven by timers. start must run first:
 * trigger and queueArrival do nothing before it, and the checks use the setup and status objects
 * it creates. trigger starts a check timer, and finishCheck takes the check's result, sends the
 * mail if one is due and either idles the timer or sets it to retry. Arrivals wait in the queue,
 * which the arrival timer works off one step per tick. Both paths end in sendMail, whose true
 * means done, not necessarily sent.
 */
#include "apps/main/messengerworker.h"

#include "apps/main/mailcompose.h"
#include "apps/main/mailtransport.h"
#include "apps/main/messengerlog.h"
#include "apps/main/messengertexts.h"
#include "shared/link/zvsettings.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"

#include <QDateTime>

namespace {

enum ErrorMailKind : int { zoneErrors = 1, deviceErrors = 2 };

} // namespace

// The timers are children of this object, so moveToThread takes them along; a QTimer can only be
// started from the thread it lives in.
MessengerWorker::MessengerWorker(MessengerOptions options, MessengerCounts& counts,
                                 const std::atomic<bool>& stopping)
    : m_options(std::move(options)), m_counts(counts), m_stopping(stopping), m_zoneTimer(this),
      m_deviceTimer(this), m_arrivalTimer(this), m_setupTimer(this) {
    m_zoneTimer.setInterval(m_options.timing.firstCheck);
    m_deviceTimer.setInterval(m_options.timing.firstCheck);
    m_arrivalTimer.setInterval(m_options.timing.arrivalStep);
    m_setupTimer.setInterval(m_options.timing.setupReload);
    connect(&m_zoneTimer, &QTimer::timeout, this, &MessengerWorker::zoneCheck);
    connect(&m_deviceTimer, &QTimer::timeout, this, &MessengerWorker::deviceCheck);
    connect(&m_arrivalTimer, &QTimer::timeout, this, &MessengerWorker::arrivalStep);
    connect(&m_setupTimer, &QTimer::timeout, this, [this] { m_setup->loadsetup(); });
}

// Defined here because destroying the unique_ptr members needs the full types, which the header
// only declares.
MessengerWorker::~MessengerWorker() = default;

// A settings function in the options takes precedence; otherwise one TSettings object is created
// on first use and kept, so initdirs runs once.
properties MessengerWorker::readSettings() {
    if (m_options.settings)
        return m_options.settings();
    if (!m_ownSettings) {
        m_ownSettings = std::make_unique<TSettings>();
        m_ownSettings->initdirs();
    }
    return m_ownSettings->getproperties();
}

void MessengerWorker::start() {
    if (m_started)
        return;
    m_started = true;
    m_settings = readSettings();
    m_queue = ArrivalQueue();
    m_setup = std::make_unique<TSetup>(m_settings.dirs.dbdir, TLanguage::instance());
    m_status = std::make_unique<StatusFiles>(m_settings.dirs.dbdir);
    // Loaded right away, because the timer's first reload comes only after a full interval.
    m_setup->loadsetup();
    m_setupTimer.start();
}

void MessengerWorker::trigger(int kind) {
    if (!m_started || m_settings.errormail == 0)
        return;
    QTimer* timer = kind == zoneErrors     ? &m_zoneTimer
                    : kind == deviceErrors ? &m_deviceTimer
                                           : nullptr;
    // A running timer is left alone: further triggers join the pending check, which scans the
    // whole range anyway, and cannot push it back.
    if (timer != nullptr && !timer->isActive())
        timer->start();
}

void MessengerWorker::zoneCheck() {
    finishCheck(m_zoneTimer, m_checks.zoneCheck(*m_status, m_settings.errormailtxt),
                [this](uint16_t zone) { m_checks.forgetZone(zone); });
}

void MessengerWorker::deviceCheck() {
    finishCheck(m_deviceTimer, m_checks.deviceCheck(*m_status, *m_setup, m_settings.errormailtxt),
                [this](uint16_t id) { m_checks.forgetDevice(id); });
}

void MessengerWorker::finishCheck(QTimer& timer, const ErrorCheckResult& result,
                                  const std::function<void(uint16_t)>& forget) {
    if (!result.newlyReported) {
        goIdle(timer);
        return;
    }
    if (sendMail(m_settings.errormailadr, result.subject, result.lines)) {
        goIdle(timer);
        return;
    }
    // The next check finds it new again and sends the whole current list.
    forget(*result.newlyReported);
    // Starting with a duration also replaces the interval, so the check repeats at the retry pace
    // until goIdle sets another.
    timer.start(m_options.timing.retry);
}

void MessengerWorker::goIdle(QTimer& timer) {
    timer.stop();
    // firstCheck therefore applies only until the timer first goes idle; a trigger after that
    // waits for recheck.
    timer.setInterval(m_options.timing.recheck);
}

void MessengerWorker::queueArrival(const transport& record) {
    if (!m_started)
        return;
    bool wanted = false;
    // One user who wants mail is enough to take a slot; the stages of the others are later counted
    // done without a mail.
    for (int stage = 0; stage < 3; ++stage)
        wanted =
            wanted ||
            m_setup->getuserbydest(messengertexts::stageDestination(record, stage)).sendemail != 0;
    if (!wanted)
        return;
    if (!m_queue.offer(record)) {
        ++m_counts.arrivalsDropped;
        qCWarning(messengerCategory).noquote()
            << QStringLiteral("Arrival notification of TAN %1 dropped: %2 transports are waiting "
                              "for theirs.")
                   .arg(record.tan)
                   .arg(ArrivalQueue::slotCount);
        return;
    }
    if (!m_arrivalTimer.isActive())
        m_arrivalTimer.start();
}

void MessengerWorker::arrivalStep() {
    const ArrivalQueue::Step step = m_queue.step(
        [this](const transport& record, int stage) { return sendArrivalMail(record, stage); });
    // Idle comes only when no slot is in use, so stopping strands no transport; the next
    // queueArrival starts the timer again.
    if (step == ArrivalQueue::Step::Idle) {
        m_arrivalTimer.stop();
    } else if (step == ArrivalQueue::Step::GivenUp) {
        ++m_counts.arrivalsGivenUp;
        qCWarning(messengerCategory).noquote()
            << QStringLiteral("Arrival notification given up after %1 attempts.")
                   .arg(ArrivalQueue::attemptsPerStage);
    }
}

bool MessengerWorker::sendArrivalMail(const transport& record, int stage) {
    // Looked up at each attempt, so a setup reload between queueing and sending can change who
    // gets the mail.
    const user recipient = m_setup->getuserbydest(messengertexts::stageDestination(record, stage));
    if (recipient.sendemail == 0)
        return true;
    return sendMail(QString::fromStdU16String(recipient.email), messengertexts::arrivalSubject(),
                    messengertexts::arrivalLines(record, *m_setup));
}

bool MessengerWorker::sendMail(const QString& recipient, const QString& subject,
                               const QStringList& lines) {
    m_settings = readSettings();
    // Without a server the mail counts as done: a check goes idle with its flags kept, and an
    // arrival stage is closed.
    if (m_settings.smtpserver.isEmpty())
        return true;
    const MailMessage mail{recipient, m_settings.smtpsendemail, m_settings.smtpsendname, subject,
                           lines};
    const MailServer server{m_settings.smtpserver,       m_settings.smtpport,
                            m_settings.smtpuser,         m_settings.smtppwd,
                            m_options.verifyCertificate, m_options.sendTimeout};
    const MailResult result =
        sendMailMessage(server, mail.senderAddress, mail.recipient,
                        composeMail(mail, QDateTime::currentDateTime()), &m_stopping);
    switch (result.outcome) {
    case MailOutcome::Sent:
        ++m_counts.sent;
        if (m_failedInRun > 0)
            qCWarning(messengerCategory).noquote()
                << QStringLiteral("Mail \"%1\" sent after %2 failed attempts.")
                       .arg(subject)
                       .arg(m_failedInRun);
        m_failedInRun = 0;
        m_lastFailureKind.clear();
        return true;
    // Returns true so that neither a check nor an arrival stage repeats the mail. Unlike a sent
    // mail, it leaves the failure run and the last failure kind unchanged.
    case MailOutcome::Refused:
        ++m_counts.refused;
        qCWarning(messengerCategory).noquote()
            << QStringLiteral("Mail \"%1\" not sent and not tried again: %2.")
                   .arg(subject, result.reason);
        return true;
    case MailOutcome::Failed:
        break;
    }
    ++m_counts.failedAttempts;
    ++m_failedInRun;
    if (m_stopping) {
        qCWarning(messengerCategory).noquote()
            << QStringLiteral("Mail \"%1\" to %2 not sent: the program ends.")
                   .arg(subject, recipient);
        return false;
    }
    // A server that stays down would otherwise fill the log once a second.
    if (result.kind != m_lastFailureKind)
        qCWarning(messengerCategory).noquote()
            << QStringLiteral("Mail \"%1\" to %2 not sent, tried again later: %3")
                   .arg(subject, recipient, result.reason);
    // Remembered so that only a change of kind is logged: after a sent mail, failures of kinds A,
    // A and B give two warnings, while failedAttempts rises by three.
    m_lastFailureKind = result.kind;
    return false;
}
