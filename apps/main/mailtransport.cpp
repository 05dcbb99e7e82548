/*
 * Sends one message through libcurl as an SMTP upload and turns the library's code into a result
 * for the caller. Server, recipient and sender are checked first, and a refusal returns before a
 * transfer handle exists. The transfer blocks the calling thread; meanwhile libcurl pulls the
 * message through readUpload and asks abortCheck whether to go on. The message, the recipient list
 * and the abort flag are used in place, so they must live until the transfer ends.
 */
#include "apps/main/mailtransport.h"

#include "apps/main/mailcompose.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Refers to the caller's message without copying it; position is the next byte to hand over.
struct Upload {
    const QByteArray& data;
    qsizetype position = 0;
};

// Fills libcurl's buffer as far as the message reaches. With 100000 bytes and a buffer of 65536
// the calls return 65536, 34464 and then 0, which marks the end of the upload.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->data.size() - upload->position;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    std::copy_n(upload->data.constData() + upload->position, n, buffer);
    upload->position += n;
    return size_t(n);
}

// A return of 1 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// mailFailureKind names "stopped". Without a flag the transfer runs on to its end or its timeout.
int abortCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort != nullptr && abort->load() ? 1 : 0;
}

// The library has to be set up before the first handle is made; threads that arrive together wait
// here for the one call.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The server's URL, built so that a host text cannot add a path, a user or another scheme.
QByteArray serverUrl(const MailServer& server) {
    // An empty result stands for an unusable server. Ports 1 and 65535 pass, 0 and 65536 do not.
    if (server.port < 1 || server.port > 65535)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    // Strict mode rejects a host such as "mail/x" instead of correcting it, and the test below
    // then returns the empty result.
    url.setHost(server.host.trimmed(), QUrl::StrictMode);
    url.setPort(server.port);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.toEncoded();
}

MailResult refused(const QString& reason) { return {MailOutcome::Refused, reason, {}}; }

} // namespace

QString mailFailureKind(int curlCode) {
    switch (CURLcode(curlCode)) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return QStringLiteral("TLS handshake failed");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("TLS certificate check failed");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("TLS could not be started");
    // A timeout falls under this kind even when it struck after the connection stood, since
    // libcurl gives the same code for both.
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("not connected");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("login refused");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("stopped");
    default:
        return QStringLiteral("SMTP dialogue failed");
    }
}

QString mailFailureText(int curlCode, const QString& detail) {
    const QString kind = mailFailureKind(curlCode);
    const QString text = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
    // With several arguments arg() fills all places in one pass, so a "%1" inside the server's
    // text stays as it is.
    return detail.isEmpty() ? QStringLiteral("%1 (%2)").arg(kind, text)
                            : QStringLiteral("%1 (%2: %3)").arg(kind, text, detail);
}

MailResult sendMailMessage(const MailServer& server, const QString& senderAddress,
                           const QString& recipient, const QByteArray& message,
                           const std::atomic<bool>* abort) {
    const QByteArray url = serverUrl(server);
    if (url.isEmpty())
        return refused(QStringLiteral("the SMTP server \"%1\" port %2 is no usable address")
                           .arg(server.host)
                           .arg(server.port));
    if (!mailRecipientAcceptable(recipient))
        return refused(QStringLiteral("the recipient address is empty or holds a control "
                                      "character"));
    if (!mailAddressAcceptable(senderAddress))
        return refused(QStringLiteral("the sender address holds a control character"));

    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {MailOutcome::Failed, QStringLiteral("the transfer library could not start"),
                QStringLiteral("no transfer")};
    CURL* c = curl.get();

    const QByteArray from = '<' + senderAddress.toUtf8() + '>';
    const QByteArray to = '<' + recipient.toUtf8() + '>';
    // The list holds its own copy of the address, but libcurl only keeps a pointer to the list, so
    // it is freed after the transfer.
    std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, to.constData()));
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    Upload upload{message};
    // Starts empty because libcurl does not write a text for each failure; mailFailureText then
    // leaves the detail out.
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // The two checks are separate: the peer check covers the certificate's chain, the host check
    // its name. The host check is switched on with 2, not 1.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, server.verifyCertificate ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, server.verifyCertificate ? 2L : 0L);
    if (!server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.timeout.count()));
    // This limit counts from the start, connecting included: with 30 seconds the whole mail has
    // 30, not 60.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.timeout.count()));
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Progress calls are off by default; without this line abortCheck would not be called and the
    // flag would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, abortCheck);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, abort);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {MailOutcome::Sent, {}, {}};
    return {MailOutcome::Failed, mailFailureText(code, QString::fromUtf8(error)),
            mailFailureKind(code)};
}
