/*
 * Turns the text typed into the options dialog into the lists the panel's options hold, and works
 * out the row order for its sort. Bad cells are skipped without a report, so a result can be
 * shorter than its input.
 */
#include "apps/panel/optionsinput.h"

#include <numeric>

namespace {

int32_t decimalOr(const QString& text, int32_t fallback) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

std::vector<int32_t> parseDestinations(const QStringList& cells) {
    std::vector<int32_t> list;
    for (const QString& cell : cells) {
        if (cell.trimmed().isEmpty())
            continue;
        bool ok = false;
        const uint32_t value = cell.trimmed().toUInt(&ok, 16);
        // The text FFFFFFFF also becomes -1 and is dropped like a non-number, because -1 closes
        // the list in the file.
        const auto dest = ok ? static_cast<int32_t>(value) : -1;
        if (dest == -1)
            continue;
        // Stops at 511 entries, which leaves room for the closing -1.
        if (static_cast<int>(list.size()) == PanelOptions::maxDestinations - 1)
            break;
        list.push_back(dest);
    }
    return list;
}

std::vector<AlertDevice> parseAlertRows(const std::vector<AlertRow>& rows) {
    std::vector<AlertDevice> list;
    for (const AlertRow& row : rows) {
        if (row.zone.trimmed().isEmpty() || row.address.trimmed().isEmpty())
            continue;
        // The fallback 255 lies outside the valid range, so a cell that is no decimal number fails
        // the check below.
        const int32_t zone = decimalOr(row.zone, 255);
        const int32_t address = decimalOr(row.address, 255);
        if (!validAlertDevice(zone, address))
            continue;
        if (static_cast<int>(list.size()) == PanelOptions::maxAlertDevices - 1)
            break;
        // Zone 2 and address 5 give 0x0205; zones from 128 on make the id negative.
        const auto id = static_cast<int16_t>(zone << 8 | address);
        list.push_back({id, static_cast<uint16_t>((row.bit0 ? 0x01 : 0) | (row.bit7 ? 0x80 : 0))});
    }
    return list;
}

std::vector<int> sortOrder(const QStringList& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<int32_t> values;
    for (const QString& key : keys)
        values.push_back(key.trimmed().isEmpty() ? -1 : decimalOr(key, -1));
    for (size_t i = 0; i < order.size(); ++i) {
        size_t m = i;
        // Only a strictly smaller key moves m, yet the swap can reorder equal ones: keys 2, 2, 1
        // give the order 2, 1, 0.
        for (size_t j = i; j < order.size(); ++j)
            if (values[order[j]] < values[order[m]])
                m = j;
        std::swap(order[i], order[m]);
    }
    return order;
}
