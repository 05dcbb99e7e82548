/*
 * Turns one event into the words of a panel line, chosen by the event's type. Line-state events
 * are compared with the last state kept for their zone, so a zone's events must come in time order
 * after a call with first set, or each with first set. Text that does not make a line of its own
 * goes out without the time.
 */
#include "apps/history/eventtexts.h"

#include "apps/history/datetimetext.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

namespace {

QString tanText(uint32_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// A device event: the device and the input that changed; empty when value 1 names no single
// input, which gives no line of its own.
QString deviceEvent(const event20& e, bool& named) {
    // The low byte picks the letter: 5 gives S5, 133 gives W5 and 240 gives D240.
    const uint8_t a = e.address & 0xFF;
    QString text;
    if (!(a & 0x80))
        text = u'S' + QString::number(a);
    else if (a >= 240)
        text = u'D' + QString::number(a);
    else
        text = u'W' + QString::number(a & 0x7F);
    named = false;
    for (int bit = 0; bit < 8; ++bit) {
        // Only an exact single bit matches: 4 gives the letter C, 6 gives none.
        if (e.value1 == (1u << bit)) {
            text += QChar(u'A' + bit);
            named = true;
        }
    }
    if (!named)
        text.clear();
    // Still added when no input was named, so the text may consist of these marks alone; a value 2
    // of 0x0802 gives #2 and (U).
    if ((e.value2 & 0xFF) > 1)
        text += u'#' + QString::number(e.value2 & 0xFF);
    if (named)
        text += QStringLiteral("   ");
    switch (e.value2 >> 8) {
    case 4:
        text += QStringLiteral("(GU)");
        break;
    case 8:
        text += QStringLiteral("(U)");
        break;
    case 12:
        text += QStringLiteral("(GU+U)");
        break;
    case 16:
        text += QStringLiteral("(B-Err)");
        break;
    default:
        break;
    }
    return text;
}

} // namespace

std::optional<QString> EventTexts::makelongdetails(const event20& e, bool withTime, bool first) {
    const uint8_t zone = static_cast<uint8_t>(e.address >> 8);
    int32_t& state = m_lineState[zone];
    // Without this, a first value equal to the state kept from an earlier list would print
    // nothing.
    if (first)
        state = unknownState;
    QString text;
    bool line = true;
    switch (e.type) {
    case 3:
        text = langtext(201);
        break;
    case 4:
        text = langtext(199) + QStringLiteral("  TAN=") + tanText(e.value1);
        break;
    case 5:
        text = deviceEvent(e, line);
        break;
    case 6:
        text = langtext(202) + u'-' + QString::number(e.value1) + QStringLiteral(": ") +
               TZV20Fkts::errortext(static_cast<int16_t>(e.value1 & 0xFFFF));
        break;
    case 7: {
        const int32_t value = static_cast<int32_t>(e.value1);
        if (value != state) {
            if (value == 0)
                text = QStringLiteral("/   ");
            else if (value == 1)
                text = langtext(195) + QStringLiteral("    ");
            else if (value == 2)
                text = langtext(196) + QStringLiteral("    ");
            else if (value & 0x80)
                text = QStringLiteral("<-> ");
            else
                text = QStringLiteral("?   ");
        } else if (!first) {
            line = false;
        }
        state = value;
        break;
    }
    case 8:
        text = langtext(203);
        break;
    case 10:
    // These types have no words of their own; with withTime they give just the time and the arrow.
    case 21:
        break;
    case 14:
        text = QStringLiteral("TAN=") + tanText(e.value1);
        break;
    case 16:
        text = langtext(200);
        break;
    case 18:
        text = langtext(197) + QStringLiteral("  TAN=") + tanText(e.value1);
        break;
    default:
        return std::nullopt;
    }
    // Marks without a device are returned for the caller to append; an unchanged line state leaves
    // the text empty and gives nothing.
    if (!line)
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (withTime)
        text = clocktext(e.time) + QStringLiteral("->") + text;
    return text;
}
