#include "data/SqlServerDriver.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kOdbcPrefix = "ODBC Driver ";
constexpr std::string_view kOdbcSuffix = " for SQL Server";
constexpr std::string_view kNativeClientPrefix = "SQL Server Native Client ";
constexpr std::string_view kLegacy = "SQL Server";
constexpr std::string_view kFreeTds = "FreeTDS";

// A version of up to two parts, "17" or "11.0", as one number that orders them; -1 when it is not one.
int versionRank(std::string_view text) {
    const char* const end = text.data() + text.size();
    int major = 0;
    const auto majorRead = std::from_chars(text.data(), end, major);
    if (majorRead.ec != std::errc() || majorRead.ptr == text.data())
        return -1;
    if (majorRead.ptr == end)
        return major * 100;
    if (*majorRead.ptr != '.')
        return -1;
    int minor = 0;
    const char* const minorStart = majorRead.ptr + 1;
    const auto minorRead = std::from_chars(minorStart, end, minor);
    if (minorRead.ec != std::errc() || minorRead.ptr != end || minorRead.ptr == minorStart || minor > 99)
        return -1;
    return major * 100 + minor;
}

// Ranks the known SQL Server drivers, newest highest; -1 for any other driver.
int driverRank(std::string_view name) {
    if (name.size() > kOdbcPrefix.size() + kOdbcSuffix.size() &&
        name.substr(0, kOdbcPrefix.size()) == kOdbcPrefix &&
        name.substr(name.size() - kOdbcSuffix.size()) == kOdbcSuffix) {
        const int version = versionRank(
            name.substr(kOdbcPrefix.size(), name.size() - kOdbcPrefix.size() - kOdbcSuffix.size()));
        return version < 0 ? -1 : 2'000'000 + version;
    }
    if (name.size() > kNativeClientPrefix.size() &&
        name.substr(0, kNativeClientPrefix.size()) == kNativeClientPrefix) {
        const int version = versionRank(name.substr(kNativeClientPrefix.size()));
        return version < 0 ? -1 : 1'000'000 + version;
    }
    if (name == kFreeTds)
        return 1;
    return name == kLegacy ? 0 : -1;
}

} // namespace

SqlServerDriver chooseSqlServerDriver(const std::vector<std::string>& installed) {
    std::string best = "ODBC Driver 17 for SQL Server";
    int bestRank = -1;
    for (const std::string& name : installed) {
        const int rank = driverRank(name);
        if (rank > bestRank) {
            bestRank = rank;
            best = name;
        }
    }
    // From version 18 on the driver insists on an encrypted connection with a trusted certificate; the
    // site servers answer as with the older drivers, which encrypt the login only.
    const bool insistsOnEncryption = bestRank >= 2'000'000 + 1800;
    return {best, insistsOnEncryption ? "Encrypt=no;" : "", best == kFreeTds};
}
