#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t available = 0; // what this process may still write
};

// Size and free space of the drive that holds the path; nothing when the path is unreachable.
std::optional<DiskSpace> diskSpace(const QString& path);
