#include "platform/Win32Api.h"

// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <shellapi.h>

namespace win32 {

void shellOpen(void* parentWindow, const std::wstring& file) {
    // The result is deliberately ignored: a missing help file shows nothing of the program's own.
    ShellExecuteW(static_cast<HWND>(parentWindow), L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace win32
