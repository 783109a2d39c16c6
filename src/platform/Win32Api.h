#pragma once
// Win32 services behind a small interface of standard types, so these sources compile without Qt and a
// cross compiler can check them on any machine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

enum class RegValueType { Missing, String, Binary, Other };

bool registryKeyExists(const std::wstring& path);
bool registryCreateKey(const std::wstring& path, std::wstring* error);
RegValueType registryValueType(const std::wstring& path, const std::wstring& name);
std::optional<std::wstring> registryReadString(const std::wstring& path, const std::wstring& name);
std::optional<std::vector<uint8_t>> registryReadBinary(const std::wstring& path, const std::wstring& name);
bool registryWriteString(const std::wstring& path, const std::wstring& name, const std::wstring& value,
                         std::wstring* error);
bool registryWriteBinary(const std::wstring& path, const std::wstring& name,
                         const std::vector<uint8_t>& value, std::wstring* error);

std::optional<std::vector<uint8_t>> protectForUser(const std::vector<uint8_t>& plain);
std::optional<std::vector<uint8_t>> unprotectForUser(const std::vector<uint8_t>& protectedData);

void shellOpen(void* parentWindow, const std::wstring& file);

} // namespace win32
