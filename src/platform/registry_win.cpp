/*
 * Reads and writes values under HKEY_CURRENT_USER and lists the installed ODBC drivers from
 * HKEY_LOCAL_MACHINE. Each public call opens its key through Key, which closes it when the call
 * returns, so no handle outlives a call. Reads go through query, which asks for the value's size
 * and then fills a buffer of that size. Writes go through write, which turns any failing status
 * into the system's text. Strings are stored with their terminating zero and read back without
 * trailing zeros.
 */
#include "platform/Win32Api.h"

#include <string_view>
#include <windows.h>

namespace win32 {

namespace {

// Paths are given as "\Key\SubKey" below HKEY_CURRENT_USER.
std::wstring subKey(const std::wstring& path) {
    // Only one leading backslash is dropped, because the path must be relative to
    // HKEY_CURRENT_USER: "\Software\X" becomes "Software\X".
    return !path.empty() && path.front() == L'\\' ? path.substr(1) : path;
}

// Reading opens a key for reading only, so a key an administrator made read-only for the user is still
// read. Opening for writing creates a missing key; a key that exists but refuses writing is opened for
// reading, and the write itself then fails with the system's reason.
enum class Access { Read, Write };

class Key {
public:
    Key(const std::wstring& path, Access access, LONG* status) {
        const std::wstring name = subKey(path);
        if (access == Access::Write) {
            *status = RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                      nullptr, &key_, nullptr);
            // Any result but access denied is final. On access denied the key is opened read-only
            // below, so an existing key still yields a handle and the later write reports its own
            // reason.
            if (*status != ERROR_ACCESS_DENIED) {
                if (*status != ERROR_SUCCESS)
                    key_ = nullptr;
                return;
            }
        }
        const LONG readStatus = RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key_);
        // For a write, status keeps the access-denied code unless the read-only open succeeded, so
        // a failure is reported as the refused create rather than as the read.
        if (access == Access::Read || readStatus == ERROR_SUCCESS)
            *status = readStatus;
        if (readStatus != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key() {
        if (key_)
            RegCloseKey(key_);
    }
    // Not copyable: the destructor closes the handle, and a copy would close it twice.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool query(const std::wstring& path, const std::wstring& name, DWORD* type, std::vector<uint8_t>* data) {
    LONG status = 0;
    Key key(path, Access::Read, &status);
    if (!key.get())
        return false;
    DWORD size = 0;
    // The first call only measures the value. A value that grows between the two calls makes the
    // second call fail, and the value then counts as absent.
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data->resize(size);
    return RegQueryValueExW(key.get(), name.c_str(), nullptr, type, data->data(), &size) == ERROR_SUCCESS;
}

bool write(const std::wstring& path, const std::wstring& name, DWORD type, const BYTE* data, DWORD size,
           std::wstring* error) {
    LONG status = 0;
    Key key(path, Access::Write, &status);
    if (!key.get()) {
        *error = systemErrorText(static_cast<unsigned long>(status));
        return false;
    }
    status = RegSetValueExW(key.get(), name.c_str(), 0, type, data, size);
    if (status != ERROR_SUCCESS) {
        *error = systemErrorText(static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

} // namespace

bool registryKeyExists(const std::wstring& path) {
    LONG status = 0;
    Key key(path, Access::Read, &status);
    return key.get() != nullptr;
}

bool registryCreateKey(const std::wstring& path, std::wstring* error) {
    LONG status = 0;
    Key key(path, Access::Write, &status);
    if (!key.get())
        *error = systemErrorText(static_cast<unsigned long>(status));
    return key.get() != nullptr;
}

RegValueType registryValueType(const std::wstring& path, const std::wstring& name) {
    DWORD type = 0;
    std::vector<uint8_t> data;
    // Any failure, including a key that cannot be opened, counts as Missing.
    if (!query(path, name, &type, &data))
        return RegValueType::Missing;
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return RegValueType::String;
    return type == REG_BINARY ? RegValueType::Binary : RegValueType::Other;
}

std::optional<std::wstring> registryReadString(const std::wstring& path, const std::wstring& name) {
    DWORD type = 0;
    std::vector<uint8_t> data;
    if (!query(path, name, &type, &data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // An odd byte count loses its last byte. Trailing zeros are stripped because written strings
    // carry their terminator, as registryWriteString stores them.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::optional<std::vector<uint8_t>> registryReadBinary(const std::wstring& path, const std::wstring& name) {
    DWORD type = 0;
    std::vector<uint8_t> data;
    if (!query(path, name, &type, &data) || type != REG_BINARY)
        return std::nullopt;
    return data;
}

bool registryWriteString(const std::wstring& path, const std::wstring& name, const std::wstring& value,
                         std::wstring* error) {
    // The size counts the terminating zero: "ab" is written as 3 wide characters, which is 6
    // bytes.
    return write(path, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)), error);
}

bool registryWriteBinary(const std::wstring& path, const std::wstring& name,
                         const std::vector<uint8_t>& value, std::wstring* error) {
    return write(path, name, REG_BINARY, value.data(), static_cast<DWORD>(value.size()), error);
}

} // namespace win32

namespace win32 {

std::vector<std::wstring> installedOdbcDrivers() {
    // The driver manager lists every driver here with the value "Installed"; a 64-bit program reads the
    // 64-bit list, which is the one whose drivers it can load.
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = sizeof name / sizeof name[0];
        wchar_t data[64];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        // nameLength comes back in characters without the terminator, and dataSize in bytes with
        // it. A name or data too long for its buffer fails that index and is skipped, while the
        // loop moves on to the next index.
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        if (std::wstring_view(data, dataSize / sizeof(wchar_t)).starts_with(L"Installed"))
            names.emplace_back(name, nameLength);
    }
    RegCloseKey(key);
    return names;
}

} // namespace win32
