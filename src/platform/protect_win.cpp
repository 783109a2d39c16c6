#include "platform/Win32Api.h"

// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <wincrypt.h>

namespace win32 {

namespace {

std::optional<std::vector<uint8_t>> transform(const std::vector<uint8_t>& input, bool protect) {
    DATA_BLOB in{static_cast<DWORD>(input.size()), const_cast<BYTE*>(input.data())};
    DATA_BLOB out{0, nullptr};
    const BOOL ok = protect ? CryptProtectData(&in, L"GeovantrixDLSTClient", nullptr, nullptr, nullptr,
                                               CRYPTPROTECT_UI_FORBIDDEN, &out)
                            : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok)
        return std::nullopt;
    std::vector<uint8_t> result(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return result;
}

} // namespace

std::optional<std::vector<uint8_t>> protectForUser(const std::vector<uint8_t>& plain) {
    return transform(plain, true);
}

std::optional<std::vector<uint8_t>> unprotectForUser(const std::vector<uint8_t>& protectedData) {
    return transform(protectedData, false);
}

} // namespace win32
