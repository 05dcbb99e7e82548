/*
 * Turns a mail into the bytes of an SMTP message: header lines, an empty line, then the body,
 * which is built whole as UTF-8 before it is cut into base64 lines. Header texts are encoded,
 * while addresses are written as they are, so the address checks have to come before composing. No
 * state is kept between calls.
 */
#include "apps/main/mailcompose.h"

#include "shared/services/zv20fkts.h"

namespace {

constexpr char16_t byteOrderMark = u'\uFEFF';
const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// Base64 of 45 bytes is 60 characters; with "=?UTF-8?B?" and "?=" a word stays within 75.
constexpr int wordBytes = 45;
constexpr int bodyLineBytes = 57; // 76 characters of base64

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// Where a cut before `end` would not split a UTF-8 sequence.
qsizetype characterBoundary(const QByteArray& bytes, qsizetype end) {
    // Continuation bytes have the form 10xxxxxx. With a two-byte character at 44 and 45, a cut at
    // 45 moves back to 44, and the character starts the next word.
    while (end > 0 && end < bytes.size() && (uint8_t(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return end;
}

QByteArray angleAddress(const QString& address) { return '<' + address.toUtf8() + '>'; }

} // namespace

bool mailAddressAcceptable(const QString& address) {
    for (QChar c : address)
        if (isControl(c))
            return false;
    return true;
}

bool mailRecipientAcceptable(const QString& address) {
    return !address.trimmed().isEmpty() && mailAddressAcceptable(address);
}

QByteArray encodeHeaderText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = characterBoundary(bytes, std::min(start + wordBytes, bytes.size()));
        // A run of nothing but continuation bytes would bring the cut back to start; the full step
        // keeps the loop moving.
        if (end <= start)
            end = std::min(start + wordBytes, bytes.size());
        // The line break and space fold the header; a mail reader drops them between two encoded
        // words, so the text joins without a gap.
        if (!encoded.isEmpty())
            encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + bytes.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return encoded;
}

QByteArray mailBodyBytes(const QStringList& lines) {
    QByteArray body = TZV20Fkts::unicodetoutf8(QString(QChar(byteOrderMark))) + lineEnd;
    for (const QString& line : lines)
        body += TZV20Fkts::unicodetoutf8(line) + lineEnd;
    return body;
}

QByteArray composeMail(const MailMessage& mail, const QDateTime& date) {
    QByteArray from;
    if (!mail.senderName.isEmpty())
        from = encodeHeaderText(mail.senderName) + ' ';
    from += angleAddress(mail.senderAddress);

    QByteArray message;
    message += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + lineEnd;
    message += "From: " + from + lineEnd;
    message += "To: " + angleAddress(mail.recipient) + lineEnd;
    message += "Subject: " + encodeHeaderText(QChar(byteOrderMark) + mail.subject) + lineEnd;
    message += "MIME-Version: 1.0" + lineEnd;
    message += "Content-Type: text/plain; charset=UTF-8" + lineEnd;
    message += "Content-Transfer-Encoding: base64" + lineEnd;
    message += lineEnd;
    const QByteArray body = mailBodyBytes(mail.lines);
    // 57 divides by 3, so full lines carry no padding and together form one base64 text; only the
    // last line may end in "=".
    for (qsizetype start = 0; start < body.size(); start += bodyLineBytes)
        message += body.mid(start, bodyLineBytes).toBase64() + lineEnd;
    return message;
}
