/*
 * Turns passwords into salted hash texts and checks typed passwords against either stored form.
 * The prefix decides the path: a hashed text is split into its parts, the key is derived again
 * from the typed password with the stored salt and iteration count, and the two keys are compared;
 * a text without the prefix is compared directly.
 */
#include "shared/link/passwordcheck.h"

#include "shared/link/settingslog.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace {

constexpr QStringView hashPrefix = u"$pbkdf2-sha256$";
constexpr qsizetype saltBytes = 16;
constexpr quint64 keyBytes = 32;
// Beyond this a stored hash would hold a prompt for minutes: it is taken as damaged.
constexpr int maxIterations = 10000000;

// Shared by encoding and decoding so that both agree on the missing padding; a character outside
// the alphabet makes decoding fail instead of being skipped.
constexpr auto base64Options = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals |
                               QByteArray::AbortOnBase64DecodingErrors;

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, keyBytes);
}

// Takes as long for a near miss as for a far one.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // A bit once set stays set, so the loop needs no early exit and runs over the full length
    // wherever the first difference lies.
    uint8_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= uint8_t(a.at(i) ^ b.at(i));
    return difference == 0;
}

struct HashParts {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool splitHash(const QString& stored, HashParts& parts) {
    // Without the prefix, "100000$salt$key" gives three fields; '$' is not in the base64 alphabet,
    // so any other count means a damaged text.
    const QStringList fields = stored.mid(hashPrefix.size()).split(u'$');
    if (fields.size() != 3)
        return false;
    bool number = false;
    parts.iterations = fields.at(0).toInt(&number);
    if (!number || parts.iterations < 1 || parts.iterations > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(fields.at(1).toLatin1(), base64Options);
    const auto key = QByteArray::fromBase64Encoding(fields.at(2).toLatin1(), base64Options);
    // deriveKey yields 32 bytes, so a stored key of another length could never match.
    if (!salt || !key || salt.decoded.isEmpty() || quint64(key.decoded.size()) != keyBytes)
        return false;
    parts.salt = salt.decoded;
    parts.key = key.decoded;
    return true;
}

} // namespace

QString hashPassword(const QString& plain, int iterations) {
    if (plain.isEmpty())
        return {};
    // Four 32-bit words make up the 16 salt bytes.
    std::array<quint32, saltBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), saltBytes);
    return hashPrefix.toString() + QString::number(iterations) + u'$' +
           QString::fromLatin1(salt.toBase64(base64Options)) + u'$' +
           QString::fromLatin1(deriveKey(plain, salt, iterations).toBase64(base64Options));
}

QString storedPassword(const QString& stored) {
    // An empty text lacks the prefix and comes back empty from hashPassword, so "no password"
    // survives a save.
    return isPasswordHash(stored) ? stored : hashPassword(stored);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(hashPrefix); }

bool passwordMatches(const QString& typed, const QString& stored) {
    // Without this, an empty input would equal an empty stored text in the plain comparison below.
    if (stored.isEmpty())
        return false;
    if (!isPasswordHash(stored))
        return sameBytes(typed.toUtf8(), stored.toUtf8());
    HashParts parts;
    if (!splitHash(stored, parts)) {
        qCWarning(lcSettings) << "A stored password hash is damaged; it accepts no password.";
        return false;
    }
    // Uses the stored iteration count, not the default, so hashes made with another count still
    // match.
    return sameBytes(deriveKey(typed, parts.salt, parts.iterations), parts.key);
}

bool passwordMatchesAny(const QString& typed, const QStringList& stored) {
    for (const QString& one : stored) {
        if (passwordMatches(typed, one))
            return true;
    }
    return false;
}

bool gatePasswordAccepted(const QString& typed, const properties& settings) {
    // Entries left empty match nothing, so an unset password does not open the gate.
    return passwordMatchesAny(typed,
                              {settings.masterpassword, settings.passwords[password0],
                               settings.passwords[password1], settings.passwords[servicePassword]});
}
