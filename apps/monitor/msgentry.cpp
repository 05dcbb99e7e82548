/*
 * Builds decoding table entries and converts their fixed text field to and from QString.
 */
#include "apps/monitor/msgentry.h"

#include <algorithm>
#include <iterator>

msgentry defaultMsgEntry() {
    msgentry entry{};
    entry.Prio = msgAnyPriority;
    entry.Display = 1;
    setEntryText(entry, QStringLiteral(" "));
    entry.BC = static_cast<uint32_t>(TColor::white);
    entry.FC = 0;
    return entry;
}

bool isEndEntry(const msgentry& entry) {
    return entry.CMD == msgEndMark && entry.Display == msgEndMark;
}

QString entryText(const msgentry& entry) {
    // The search stops at msgTextLength, so a field without a terminator still yields at most 20
    // units.
    const auto end = std::find(std::begin(entry.Text), std::begin(entry.Text) + msgTextLength, 0);
    return QString::fromUtf16(entry.Text, end - std::begin(entry.Text));
}

void setEntryText(msgentry& entry, const QString& text) {
    qsizetype length = std::min<qsizetype>(text.size(), msgTextLength);
    // Cutting between the two halves of a surrogate pair would store half a character, so the
    // first half is dropped too.
    if (length == msgTextLength && text.at(length - 1).isHighSurrogate())
        --length;
    // The whole field is cleared first, so no rest of a longer old text stays behind the new one.
    std::fill(std::begin(entry.Text), std::end(entry.Text), 0);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), length, entry.Text);
}

void terminateText(msgentry& entry) { entry.Text[msgTextLength] = 0; }
