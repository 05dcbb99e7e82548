#pragma once

#include "shared/link/properties.h"

#include <QString>
#include <QStringList>

// The passwords the programs only compare (password0, password1, the service password and the
// master password) are stored as salted hashes:
//
//     $pbkdf2-sha256$<iterations>$<salt>$<key>
//
// PBKDF2 with HMAC-SHA-256 over the password's UTF-8 bytes, a random 16-byte salt and a 32-byte
// key, both in base64 without padding. Files written before hashing hold the plain password, and
// the built-in defaults are plain too: every check accepts both forms, and every writer stores
// the hashed form (storedPassword), so a plain password is hashed the next time it is written.
//
// Every prompt that compares a typed password goes through passwordMatches, so that both forms
// and the rules below hold everywhere alike.
namespace passwordcheck {

inline constexpr int defaultIterations = 100000;

} // namespace passwordcheck

// The hashed form of a password with a new salt. The empty password stays empty: an empty
// password0 means that no password is asked for at all.
QString hashPassword(const QString& plain, int iterations = passwordcheck::defaultIterations);
// What a writer stores for a password held in either form: a hash stays as it is, so an
// untouched password is written back byte for byte; a plain text is hashed.
QString storedPassword(const QString& stored);
// True when the text has the hashed form (whether or not its parts are sound).
bool isPasswordHash(const QString& stored);

// True when typed is the password stored. An empty stored password, and a damaged hash (also
// logged), accept nothing.
bool passwordMatches(const QString& typed, const QString& stored);
bool passwordMatchesAny(const QString& typed, const QStringList& stored);
// The password gate of the launcher: the master password or one of the three passwords.
bool gatePasswordAccepted(const QString& typed, const properties& settings);
