#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One e-mail as the messenger hands it over: addresses, names and the lines of its body.
struct MailMessage {
    QString recipient;
    QString senderAddress;
    QString senderName;
    QString subject; // without the byte-order mark, which composeMail puts in front
    QStringList lines;
};

// An address goes into the SMTP dialogue and a header line as it is; a control character (a line
// break above all) would end that line and let the rest of the text speak to the server. Such
// an address, and an empty recipient, is refused.
bool mailAddressAcceptable(const QString& address);
bool mailRecipientAcceptable(const QString& address);

// A header text as RFC 2047 encoded words ("=?UTF-8?B?...?="), folded so that no word is longer
// than 75 characters and no character is split between two words.
QByteArray encodeHeaderText(const QString& text);

// The body as the plant's mail readers expect it: a line holding only the byte-order mark, then
// every line, each as UTF-8 and ended by CR LF.
QByteArray mailBodyBytes(const QStringList& lines);

// The whole message handed to the server: headers (the subject led by U+FEFF, the body declared
// as UTF-8 plain text) and the body in base64, which no server rewrites and no line length
// limit cuts. The addresses must have passed mailAddressAcceptable.
QByteArray composeMail(const MailMessage& mail, const QDateTime& date);
