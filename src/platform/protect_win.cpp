#include "platform/Win32Api.h"

// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <wincrypt.h>

namespace win32 {

namespace {

// The system refuses to protect nothing, so an empty secret is stored as one byte under a description
// of its own, which travels inside the protected data.
const wchar_t kDescription[] = L"GeovantrixDLSTClient";
const wchar_t kEmptyDescription[] = L"GeovantrixDLSTClient (empty)";

class LocalBuffer {
public:
    ~LocalBuffer() {
        if (data)
            LocalFree(data);
    }
    void* data = nullptr;
};

} // namespace

std::optional<std::vector<uint8_t>> protectForUser(const std::vector<uint8_t>& plain) {
    BYTE placeholder = 0;
    const bool empty = plain.empty();
    DATA_BLOB in{empty ? 1u : static_cast<DWORD>(plain.size()),
                 empty ? &placeholder : const_cast<BYTE*>(plain.data())};
    DATA_BLOB out{0, nullptr};
    if (!CryptProtectData(&in, empty ? kEmptyDescription : kDescription, nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    LocalBuffer owned;
    owned.data = out.pbData;
    return std::vector<uint8_t>(out.pbData, out.pbData + out.cbData);
}

std::optional<std::vector<uint8_t>> unprotectForUser(const std::vector<uint8_t>& protectedData) {
    if (protectedData.empty())
        return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(protectedData.size()), const_cast<BYTE*>(protectedData.data())};
    DATA_BLOB out{0, nullptr};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    LocalBuffer ownedData, ownedDescription;
    ownedData.data = out.pbData;
    ownedDescription.data = description;
    // Data of another program, or a description damaged where the system does not check it, is refused.
    const std::wstring described = description ? description : L"";
    if (described == kEmptyDescription && out.cbData == 1)
        return std::vector<uint8_t>();
    if (described != kDescription)
        return std::nullopt;
    return std::vector<uint8_t>(out.pbData, out.pbData + out.cbData);
}

} // namespace win32
