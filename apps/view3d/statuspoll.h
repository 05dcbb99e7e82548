#pragma once

#include "apps/view3d/autofocus.h"
#include "apps/view3d/devicetable.h"

// One status poll: every initialised object re-reads its status records (rebuilding its own
// lists when something changed); what changed is gathered for the auto-focus and the air marks.
PollOutcome pollStatus(const DeviceTable& table);
