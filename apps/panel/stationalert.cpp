#include "apps/panel/stationalert.h"

#include "shared/services/zv20fkts.h"

std::vector<AlertAction> StationAlertCheck::check(const std::vector<AlertDevice>& devices,
                                                  const StatusReader& readstatus) {
    std::vector<AlertAction> actions;
    const size_t n = std::min(devices.size(), m_last.size());
    for (size_t i = 0; i < n; ++i) {
        const AlertDevice& device = devices[i];
        const auto id = static_cast<uint16_t>(device.id);
        std::optional<zvstatus> status = readstatus(id);
        if (!status || status->written == 0)
            continue;
        if (status->pollcount >= 2)
            status->status |= 0x80;
        const auto mask = static_cast<uint8_t>(device.bits & 0xFF);
        const auto a = static_cast<uint8_t>(status->status & mask);
        if (a == m_last[i])
            continue;
        if (a != 0) {
            CellText cell;
            if (TZV20Fkts::statustext(*status, mask, cell))
                actions.push_back({AlertAction::Kind::Show,
                                   QStringLiteral("Z%1S%2").arg(id >> 8).arg(id & 0xFF), cell.text,
                                   cell.startcolour});
        } else {
            actions.push_back({AlertAction::Kind::Hide, {}, {}, TColor::white});
        }
        m_last[i] = a;
    }
    return actions;
}
