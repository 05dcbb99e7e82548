/*
 * Runs aiosmtpd as a child process and reads back what it stored, so a test can check a mail as it
 * arrived. The port is picked when the object is made, start() launches the server on it and waits
 * until a connection succeeds, and mails() then parses the files in the maildir's new folder.
 * Nothing is cached, so each mails() call shows what the server has filed by then.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// A mail as the test server stored it: the envelope, the decoded subject and the body bytes.
struct ReceivedMail {
    QString mailFrom;
    QString rcptTo;
    QByteArray subject; // UTF-8 bytes decoded from its encoded words
    QByteArray headers;
    QByteArray body; // decoded from base64
};

// A real SMTP server on loopback (aiosmtpd from the Debian packages, which the pyenv python3 on
// PATH does not have) storing every mail it accepts in a maildir.
class SmtpServer {
  public:
    explicit SmtpServer(const QString& folder) : m_folder(folder), m_port(freePort()) {}
    ~SmtpServer() { stop(); }

    int port() const { return m_port; }

    // `options`: further server options, such as a certificate for STARTTLS.
    bool start(const QStringList& options = {}) {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral("-m"), QStringLiteral("aiosmtpd"),
                                    QStringLiteral("-n"), QStringLiteral("-l"),
                                    QStringLiteral("127.0.0.1:%1").arg(m_port)} +
                            options +
                            QStringList{QStringLiteral("-c"),
                                        QStringLiteral("aiosmtpd.handlers.Mailbox"), m_folder});
        if (!m_process.waitForStarted())
            return false;
        // A started process is not yet a listening one, so the port is probed every 20 ms for up
        // to 10 seconds. After a timeout the process may still be running, and stop() or the
        // destructor ends it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop() {
        // Lets stop() be called before start() or twice, as happens when a test stops the server
        // and the destructor follows.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // QDir::Time sorts the newest first, so Reversed gives the oldest mail first. A folder that
    // does not exist yet gives an empty list.
    QList<ReceivedMail> mails() const {
        QList<ReceivedMail> result;
        const QDir box(m_folder + QStringLiteral("/new"));
        for (const QString& name : box.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(box.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                result << parse(file.readAll());
        }
        return result;
    }

  private:
    // Binding to port 0 makes the kernel choose a free port, which getsockname() then reports. The
    // socket is closed again so that the server can bind the port itself.
    static int freePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

    // The probe connects and hangs up without sending a command, so it leaves no mail behind.
    bool accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_port));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    // Finds the first line with this header name in any letter case. It sees a single line, so
    // folded headers must be joined before. A missing header gives an empty string.
    static QString header(const QByteArray& headers, const char* name) {
        const QRegularExpression pattern(QStringLiteral("^%1: (.*)$").arg(QLatin1String(name)),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
        return pattern.match(QString::fromUtf8(headers)).captured(1).trimmed();
    }

    static ReceivedMail parse(QByteArray text) {
        text.replace("\r\n", "\n");
        const qsizetype split = text.indexOf("\n\n");
        ReceivedMail mail;
        mail.headers = text.left(split);
        // A long header continues on lines that begin with a space or tab. They are joined here
        // for header(), while mail.headers keeps the folds.
        QByteArray unfolded = mail.headers;
        unfolded.replace("\n ", " ").replace("\n\t", " ");
        mail.mailFrom = header(unfolded, "X-MailFrom");
        mail.rcptTo = header(unfolded, "X-RcptTo");
        const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="),
                                      QRegularExpression::CaseInsensitiveOption);
        QByteArray subject;
        auto words = word.globalMatch(header(unfolded, "Subject"));
        // Each encoded word has its own base64 padding and is decoded alone: "SGk=" and "IQ=="
        // give "Hi" and "!", joined to "Hi!". Joining bytes, not text, keeps a character whole
        // that is split between two words.
        while (words.hasNext())
            subject += QByteArray::fromBase64(words.next().captured(1).toLatin1());
        mail.subject = subject;
        // The base64 text is wrapped, so its line breaks become spaces and are then removed; split
        // + 2 skips the blank line.
        mail.body = QByteArray::fromBase64(text.mid(split + 2).simplified().replace(' ', ""));
        return mail;
    }

    QString m_folder;
    int m_port;
    QProcess m_process;
};
