#include "platform/WritableLocation.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path probePath(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path probe = file;
    probe += ".probe-" + std::to_string(now) + "-" + std::to_string(counter++);
    return probe;
}

} // namespace

bool canWriteFile(const std::filesystem::path& file) {
    std::error_code failure;
    if (std::filesystem::exists(file, failure)) {
        if (std::filesystem::is_directory(file, failure))
            return false;
        // A file marked read-only (on Windows, the attribute) was locked on purpose; the superuser, who
        // could open it anyway, leaves it alone too.
        const auto permissions = std::filesystem::status(file, failure).permissions();
        if ((permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
            return false;
        // Opened for update: nothing is truncated or written.
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        return stream.is_open();
    }
    const std::filesystem::path probe = probePath(file);
    bool created = false;
    {
        std::ofstream stream(probe, std::ios::out | std::ios::binary);
        created = stream.is_open();
    }
    if (created)
        std::filesystem::remove(probe, failure);
    return created;
}
