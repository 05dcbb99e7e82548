/*
 * Converts the SMTP password to its stored form and back, with codepwd choosing the direction.
 * Both ways go through an array of 32 units that starts as zeros: encode fills it from the
 * password and writes it from the last unit to the first, decode fills it from the groups in that
 * order and takes the text up to the first zero.
 */
#include "shared/link/smtppassword.h"

#include "shared/link/settingslog.h"
#include "shared/model/hexdigit.h"

#include <array>
#include <cstdint>

namespace {

constexpr int markerLength = 3;
constexpr int groupLength = 4;
constexpr char16_t marker[] = u"zqv";

QString encode(const QString& password) {
    std::array<char16_t, smtppassword::maxLength> units{};
    for (int i = 0; i < smtppassword::maxLength && i < password.size(); ++i)
        units[i] = password.at(i).unicode();
    QString stored = QString::fromUtf16(marker);
    stored.reserve(smtppassword::storedLength);
    for (int i = smtppassword::maxLength - 1; i >= 0; --i)
        stored += QStringLiteral("%1")
                      .arg(uint16_t(~units[i]), groupLength, 16, QLatin1Char('0'))
                      .toUpper();
    return stored;
}

QString decode(const QString& stored) {
    // The indexes below rely on this length; the last digit read is at 3 + 31 * 4 + 3 = 130.
    if (stored.size() != smtppassword::storedLength)
        return {};
    std::array<char16_t, smtppassword::maxLength> units{};
    for (int group = 0; group < smtppassword::maxLength; ++group) {
        uint16_t value = 0;
        for (int k = 0; k < groupLength; ++k) {
            const int digit =
                hexDigitValue(stored.at(markerLength + group * groupLength + k).unicode());
            if (digit < 0) {
                qCWarning(lcSettings) << "The stored SMTP password is damaged; it reads as empty.";
                return {};
            }
            value = uint16_t(value * 16 + digit);
        }
        // Undoes the reversed order: group 0 holds unit 31 and group 31 holds unit 0.
        units[smtppassword::maxLength - 1 - group] = char16_t(~value);
    }
    int length = 0;
    // A password of 32 units has no zero behind it, so the bound ends the count.
    while (length < smtppassword::maxLength && units[length] != 0)
        ++length;
    return QString::fromUtf16(units.data(), length);
}

} // namespace

QString codepwd(const QString& text, bool encodeIt) {
    return encodeIt ? encode(text) : decode(text);
}
