#pragma once

#include <QString>

// The stored form of the SMTP password in "ZV2X.ini": the mail server needs the password itself,
// so it is coded, not hashed. The form is "zqv" followed by 32 groups of four upper-case
// hexadecimal digits, 131 characters: the complement of each UTF-16 unit of the password,
// padded with zero units to 32, the last unit first.
namespace smtppassword {

inline constexpr int maxLength = 32; // longer passwords cannot be stored
inline constexpr int storedLength = 131;

} // namespace smtppassword

// encode: the stored form of the password's first 32 units. Otherwise the password of a stored
// form; a text that is not 131 characters long, or holds a group that is no hexadecimal number,
// gives the empty password (the latter also a warning, since the file was damaged).
QString codepwd(const QString& text, bool encode);
