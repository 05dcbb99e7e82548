#pragma once

#include <cstdint>

// A line of the gateway by its place in the port table, 0 to 15. Its own type so that it never
// mixes with a zone number or a COM port number, which all fit a byte too.
enum class PortIndex : uint8_t {};

inline constexpr int maxGatewayPorts = 16;

constexpr int portNumber(PortIndex port) { return static_cast<int>(port); }
constexpr PortIndex portAt(int k) { return static_cast<PortIndex>(k); }
