#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// Byte offset of a record in its hourly message-log file (the low 28 bits of its position word).
// A distinct type, so that it never passes for a history offset, an event record number or a TAN.
enum class LogOffset : uint32_t {};

inline LogOffset logOffsetOf(const canmsg20& record) { return LogOffset{canOffset(record)}; }
