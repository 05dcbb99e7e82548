#pragma once

#include "shared/link/properties.h"

#include <cstdint>

// The SettingsChange bits between the settings before and after an edit in the dialog:
// linkSettingsChanged for the zone table (compared only when `now` is online), the online state
// or the shared data folder; otherSettingsChanged for the other settings the programs react to.
// Texts compare exactly and passwords in their stored form, so a password that was not typed
// anew never counts as a change. Not compared: errormailadr, errormailtxt, passwords[1], the
// service and master passwords, release, remote, exists, zv13zone and modul.
uint16_t compareproperties(const properties& now, const properties& before);
