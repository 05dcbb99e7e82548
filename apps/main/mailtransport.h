#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

// Where mails go: the SMTP server of the settings.
struct MailServer {
    QString host;
    int port = 25;
    QString user; // empty: no login
    QString password;
    // Off only for a plant server whose certificate no authority signed; the check then no longer
    // tells the server from an impostor.
    bool verifyCertificate = true;
    std::chrono::seconds timeout{30};
};

// What became of one mail.
enum class MailOutcome {
    Sent,
    Refused, // host, port or an address not usable: trying again cannot help
    Failed,  // connection, TLS or SMTP dialogue failed: worth another try
};

struct MailResult {
    MailOutcome outcome = MailOutcome::Failed;
    QString reason; // why it was not sent, for the log; never holds the password
    QString kind;   // the sort of failure without its details, the same for each repetition
};

// Sends one composed message over a connection of its own, closed afterwards, so a failed mail
// never leaves a half-finished dialogue for the next one. STARTTLS is used when the server offers
// it. `abort`, when set from another thread, ends a transfer that is under way.
MailResult sendMailMessage(const MailServer& server, const QString& senderAddress,
                           const QString& recipient, const QByteArray& message,
                           const std::atomic<bool>* abort = nullptr);

// The sort of a failure of the transfer library: TLS handshake and certificate failures are
// named as such, since they need another remedy than a server that is down.
QString mailFailureKind(int curlCode);
// Its log text: the sort, the library's text and its details.
QString mailFailureText(int curlCode, const QString& detail);
