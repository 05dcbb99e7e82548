#pragma once

#include "shared/model/hostendian.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One entry of the monitor's decoding table "MSGTable.zvw": which telegrams it matches, the short
// text they are shown with, their colours, the data bytes to highlight and whether they are shown
// at all. The same 60 bytes are the record of the file and of the table in memory.
struct msgentry {
    uint8_t CMD;  // the command a telegram must carry
    uint8_t dat0; // data byte 0 masked with Filter0 must equal this
    uint8_t dat1;
    uint8_t dat2;
    uint8_t Filter0; // mask 0 with dat0 0: data byte 0 does not matter
    uint8_t Filter1;
    uint8_t Filter2;
    uint8_t Prio; // the telegram's priority byte; 255 matches any
    // Bits 0 and 1: only telegrams sent by (bit 0) or addressed to (bit 1) address 0, either one
    // when both are set. Bit 2: highlight the data byte numbered in bits 4 to 6; bit 3: highlight
    // the data byte numbered in bits 6 and 7.
    uint8_t CCFilter;
    uint8_t Display;   // 0: matched telegrams are hidden from the page
    char16_t Text[21]; // at most 20 units and a terminating zero
    uint32_t BC;       // background colour 0x00BBGGRR
    uint32_t FC;       // font colour 0x00BBGGRR
};

#pragma pack(pop)

static_assert(sizeof(msgentry) == 60);
static_assert(offsetof(msgentry, Prio) == 7);
static_assert(offsetof(msgentry, CCFilter) == 8);
static_assert(offsetof(msgentry, Display) == 9);
static_assert(offsetof(msgentry, Text) == 10);
static_assert(offsetof(msgentry, BC) == 52);
static_assert(offsetof(msgentry, FC) == 56);

inline constexpr int msgTextLength = 20;
inline constexpr uint8_t msgAnyPriority = 255;
inline constexpr uint8_t msgEndMark = 255; // CMD and Display of the entry that ends the table

enum MsgCCFilter : uint8_t {
    msgOnlyFromCC = 0x01,
    msgOnlyToCC = 0x02,
    msgHighlightYellow = 0x04,
    msgHighlightBlue = 0x08,
};

// CMD 0, every mask and value 0, any priority, no CC filter, shown, the text " ", black on white.
msgentry defaultMsgEntry();
bool isEndEntry(const msgentry& entry);

// The text up to its terminating zero (at most 20 units).
QString entryText(const msgentry& entry);
// Stores the first 20 units of text (19 when the 20th would split a surrogate pair) and zeros
// after them, so that the stored text is always terminated.
void setEntryText(msgentry& entry, const QString& text);
// Zeros the last unit, for entries read from a file that may lack the terminator.
void terminateText(msgentry& entry);

inline TColor entryBackground(const msgentry& entry) { return static_cast<TColor>(entry.BC); }
inline TColor entryFont(const msgentry& entry) { return static_cast<TColor>(entry.FC); }
