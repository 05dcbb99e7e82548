#pragma once

#include <bit>

// Every record crosses programs and PCs as the bytes it has in memory, and the plant's files are
// little-endian, so the records are only right on a little-endian host.
static_assert(std::endian::native == std::endian::little,
              "the plant's record files are little-endian; this host is not");
