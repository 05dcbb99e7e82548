/*
 * Checks the rules by which passwords are stored and compared. A stored value is one of three
 * things: a hash string that carries its own iteration count, salt and key, a plain text, or an
 * empty text that matches nothing. passwordMatches tells these forms apart, storedPassword turns
 * plain text into a hash before it is written, and gatePasswordAccepted tries a typed text against
 * several stored values at once. Fixed hashes pin the format, while fresh ones show that hashing
 * and matching agree.
 */
#include "shared/link/passwordcheck.h"

#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Made by another PBKDF2 implementation (Python's hashlib) with the salt 00 01 ... 0F and 1000
// iterations: the stored form is a standard one, not only our own.
const QString lumotraviaHash =
    u"$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$AATBThP25wD2XkS/CEpz08L2YwCOblTDBtiyk3/hUyI"_s;
// Same salt and iteration count as above, but for a text with letters outside ASCII, so it pins
// the bytes the text is turned into before hashing.
const QString unicodeHash =
    u"$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$4OmV+seu8py/iMwqyGrrrupcYxR4Tk83Qqe8Sm63K6w"_s;

TEST(PasswordCheck, HashOfAnotherImplementationIsAccepted) {
    EXPECT_TRUE(passwordMatches(u"lumotravia"_s, lumotraviaHash));
    EXPECT_FALSE(passwordMatches(u"lumotravib"_s, lumotraviaHash));
    EXPECT_FALSE(passwordMatches(u"Lumotravia"_s, lumotraviaHash));
    EXPECT_TRUE(passwordMatches(u"Päß中"_s, unicodeHash));
}

TEST(PasswordCheck, HashingSaltsEveryTimeAndNeverHoldsThePassword) {
    const QString first = hashPassword(u"geheim"_s);
    const QString second = hashPassword(u"geheim"_s);
    EXPECT_TRUE(isPasswordHash(first));
    // New hashes use 100000 iterations, yet the fixed ones with 1000 still match: the count has to
    // be read from the stored string, so it can be raised without locking out existing passwords.
    EXPECT_TRUE(first.startsWith(u"$pbkdf2-sha256$100000$"_s));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(u"geheim"_s));
    EXPECT_TRUE(passwordMatches(u"geheim"_s, first));
    EXPECT_TRUE(passwordMatches(u"geheim"_s, second));
    // The trailing space counts; typed text must not be trimmed before it is compared.
    EXPECT_FALSE(passwordMatches(u"geheim "_s, first));
}

// One letter too few and one too many are both refused, so a plain value is compared as a whole
// and not as a prefix.
TEST(PasswordCheck, PlainStoredPasswordOfAnOlderFileIsAccepted) {
    EXPECT_TRUE(passwordMatches(u"zqv"_s, u"zqv"_s));
    EXPECT_FALSE(passwordMatches(u"zq"_s, u"zqv"_s));
    EXPECT_FALSE(passwordMatches(u"zqvv"_s, u"zqv"_s));
}

// An empty password stays empty instead of becoming a hash; a hash of the empty text would let
// someone in who types nothing.
TEST(PasswordCheck, EmptyStoredPasswordAcceptsNothing) {
    EXPECT_EQ(hashPassword(QString()), QString());
    EXPECT_FALSE(passwordMatches(QString(), QString()));
    EXPECT_FALSE(passwordMatches(u"x"_s, QString()));
}

TEST(PasswordCheck, WritersHashPlainPasswordsAndKeepHashes) {
    // A value that is already a hash passes through unchanged. Hashing it a second time would make
    // the real password stop matching after the next save.
    EXPECT_EQ(storedPassword(lumotraviaHash), lumotraviaHash);
    const QString stored = storedPassword(u"zqv"_s);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(passwordMatches(u"zqv"_s, stored));
    EXPECT_EQ(storedPassword(QString()), QString());
}

// A value that begins like a hash but can't be read must not fall back to plain comparison.
// Iteration counts of 0 and of 99999999 are both refused, so the accepted range is bounded at both
// ends.
TEST(PasswordCheck, DamagedHashAcceptsNothingAndIsReported) {
    const CapturedWarnings warnings("zelva.settings");
    const QString damaged[] = {
        u"$pbkdf2-sha256$"_s,
        u"$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw"_s, // no key
        u"$pbkdf2-sha256$0$AAECAwQFBgcICQoLDA0ODw$AATBThP25wD2XkS/CEpz08L2YwCOblTDBtiyk3/hUyI"_s,
        u"$pbkdf2-sha256$99999999$AAECAwQFBgcICQoLDA0ODw$AATBThP25wD2XkS/CEpz08L2YwCOblTDBtiyk3/hUyI"_s,
        u"$pbkdf2-sha256$1000$!!$AATBThP25wD2XkS/CEpz08L2YwCOblTDBtiyk3/hUyI"_s, // salt no base64
        u"$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$AATBThP25wD2XkS"_s,         // key too short
    };
    for (const QString& stored : damaged)
        EXPECT_FALSE(passwordMatches(u"lumotravia"_s, stored)) << stored.toStdString();
    // One warning for each of the six damaged values, and none may quote the key, whose first
    // characters are searched for here.
    ASSERT_EQ(warnings.messages().size(), std::size(damaged));
    EXPECT_FALSE(warnings.messages().join(u' ').contains(u"AATBThP25"_s));
}

TEST(PasswordCheck, GateAcceptsTheMasterAndTheThreePasswordsInEitherForm) {
    properties settings;
    settings.passwords = {u"zqv"_s, lumotraviaHash, hashPassword(u"fesok"_s)};
    settings.masterpassword = u"qobyl"_s;
    for (const QString& typed : {u"qobyl"_s, u"zqv"_s, u"lumotravia"_s, u"fesok"_s})
        EXPECT_TRUE(gatePasswordAccepted(typed, settings)) << typed.toStdString();
    EXPECT_FALSE(gatePasswordAccepted(QString(), settings));
    EXPECT_FALSE(gatePasswordAccepted(u"other"_s, settings));
}

} // namespace
