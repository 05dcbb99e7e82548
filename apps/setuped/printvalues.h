#pragma once

#include <QString>

#include <cstdint>

class TLanguage;

// How the setup printout shows a field: the value forms every block uses.
namespace printvalues {

// "A" for 0, "B" for 1 and so on.
QString letter(int value);
// The eight hexadecimal digits of a BCD coded destination read as decimal digits; when one of
// them is above 9 the field is shown in upper-case hexadecimal with at least six digits, so a
// damaged destination stays recognisable.
QString destination(int32_t field);
// The label and the colon that joins it to its value; a label that already ends in a colon
// gets only the blank.
QString labelled(const QString& label);
// ": [X]" when marked, ": [  ]" otherwise, behind the label.
QString checkbox(const QString& label, bool marked);
// Language text `first` + value for values from `low` to `high`, `fallback` for any other value.
QString listtext(const TLanguage& language, int value, int low, int high, int first,
                 const QString& fallback);

} // namespace printvalues
