#pragma once

#include "apps/panel/paneloptions.h"
#include "shared/model/zvstatus.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// What the alert window is to do after one check.
struct AlertAction {
    enum class Kind : uint8_t { Show, Hide };
    Kind kind = Kind::Hide;
    QString title;
    QString message;
    TColor colour = TColor::white;
};

// The station alert's watch over the devices of the options: remembers the selected status bits
// of each list position and reports when they change.
class StationAlertCheck {
  public:
    using StatusReader = std::function<std::optional<zvstatus>(uint16_t id)>;

    // One check of every device of the list, in list order; the actions are to be applied in
    // this order (a later show replaces an earlier one; a hide hides the one window).
    std::vector<AlertAction> check(const std::vector<AlertDevice>& devices,
                                   const StatusReader& readstatus);

  private:
    std::array<uint8_t, PanelOptions::maxAlertDevices> m_last{};
};
