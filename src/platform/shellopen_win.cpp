#include "platform/Win32Api.h"

// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <shellapi.h>

namespace win32 {

bool shellOpen(void* parentWindow, const std::wstring& file, bool quiet) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | (quiet ? SEE_MASK_FLAG_NO_UI : 0);
    info.hwnd = static_cast<HWND>(parentWindow);
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace win32
