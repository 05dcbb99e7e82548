/*
 * Pins both directions of codepwd: with true it turns a password into its stored text, with false
 * it reads that text back. The stored text is a three-letter marker and 32 groups of four hex
 * digits, 3 + 32 x 4 = 131 characters. Text that breaks this form reads as the empty password.
 */
#include "shared/link/smtppassword.h"

#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString groups(const QString& group, int count) { return group.repeated(count); }

TEST(Codepwd, EmptyPasswordIsTheMarkerAndThirtyTwoFFFFGroups) {
    const QString stored = codepwd(QString(), true);
    EXPECT_EQ(stored, u"zqv"_s + groups(u"FFFF"_s, 32));
    EXPECT_EQ(stored.size(), smtppassword::storedLength);
    EXPECT_EQ(codepwd(stored, false), QString());
}

TEST(Codepwd, UnitsAreComplementedLastUnitFirst) {
    // "A" is unit 0, so its group comes last; the 31 padding units come first.
    EXPECT_EQ(codepwd(u"A"_s, true), u"zqv"_s + groups(u"FFFF"_s, 31) + u"FFBE"_s);
    // 'A' is 0x0041 with the complement FFBE; 'B' is 0x0042, which gives FFBD, and as unit 1 it
    // stands before 'A'.
    EXPECT_EQ(codepwd(u"AB"_s, true), u"zqv"_s + groups(u"FFFF"_s, 30) + u"FFBDFFBE"_s);
}

TEST(Codepwd, RoundTripsAnyUtf16Text) {
    for (const QString& password : {u"x"_s, u"mail-Passwort 1"_s, u"Päß中国"_s, u"zqv"_s})
        EXPECT_EQ(codepwd(codepwd(password, true), false), password) << password.toStdString();
}

TEST(Codepwd, KeepsOnlyTheFirstThirtyTwoUnits) {
    const QString forty = u"0123456789"_s.repeated(4);
    const QString stored = codepwd(forty, true);
    EXPECT_EQ(stored.size(), 131);
    EXPECT_EQ(codepwd(stored, false), forty.left(32));
}

TEST(Codepwd, TextsOfAnyOtherLengthDecodeToTheEmptyPassword) {
    const QString good = codepwd(u"secret"_s, true);
    for (const QString& text : {QString(), good.left(130), good + u"0"_s, u"secret"_s})
        EXPECT_EQ(codepwd(text, false), QString()) << text.size();
}

TEST(Codepwd, MarkerLettersAreIgnoredAndDigitsMayBeLowerCase) {
    const QString stored = codepwd(u"ok"_s, true);
    EXPECT_EQ(codepwd(u"abc"_s + stored.mid(3).toLower(), false), u"ok"_s);
}

TEST(Codepwd, DamagedGroupReadsAsEmptyAndIsReported) {
    const CapturedWarnings warnings("zelva.settings");
    QString stored = codepwd(u"secret"_s, true);
    // Index 130 is the last digit of unit 0's group. One bad digit empties the whole password, and
    // the warning must not show the text.
    stored[130] = u'G';
    EXPECT_EQ(codepwd(stored, false), QString());
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_FALSE(warnings.messages().first().contains(u"secret"_s));
}

} // namespace
