/*
 * Asks through the error_code overload, so a path that cannot be queried ends in an empty
 * optional, not an exception.
 */
#include "platform/diskspace.h"

#include <filesystem>
#include <system_error>

std::optional<DiskSpace> diskSpace(const QString& path) {
    std::error_code error;
    const std::filesystem::space_info info =
        std::filesystem::space(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return std::nullopt;
    return DiskSpace{info.capacity, info.available};
}
