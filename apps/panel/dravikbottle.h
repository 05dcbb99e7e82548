#pragma once

#include <QString>

#include <array>
#include <cstdint>

// What the reading module shows of a bottle: its number and the sample data that the main
// program keeps for it in "dravik_TBH_List.zvw" of the data folder.
namespace dravik {

// The bottle number, then MISCHER_ID, CHAR_ID, DVK_CHAR_NR, AUF_NR, PROD_ID, PROD_VERSION,
// PROD_ALTERNATIVE, PROD_NAME, DATUM_AENDERUNG and PROBE_AM: the order of the window's fields.
inline constexpr int fieldCount = 11;
using BottleFields = std::array<QString, fieldCount>;

// Stands for a key the list does not hold; a key it holds with an empty value shows empty.
inline constexpr char16_t missingValue[] = u"---";

struct BottleLookup {
    BottleFields fields;
    bool readFailed = false; // the list exists but could not be read, or there is no data folder
    QString error;           // the reason, when readFailed
};

// The bottle's fields from the list in dbdir. A missing list or section gives "---" in every
// field but the number; so does a list that cannot be read, which readFailed tells apart.
BottleLookup lookupbottle(const QString& dbdir, uint16_t bottle);

} // namespace dravik
