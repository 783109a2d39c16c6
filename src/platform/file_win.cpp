#include "platform/Win32Api.h"

#include <windows.h>

namespace win32 {

namespace {

bool isInUseError(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_USER_MAPPED_FILE || code == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// "Access denied" also comes from a target that another program holds open without sharing its deletion;
// asking for the right to delete it tells the two apart.
bool isHeldOpen(const std::wstring& path) {
    const HANDLE handle =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return isInUseError(GetLastError());
}

ReplaceResult failure(DWORD code, const std::wstring& target) {
    if (isInUseError(code) || (code == ERROR_ACCESS_DENIED && isHeldOpen(target)))
        return {ReplaceOutcome::TargetInUse, systemErrorText(code)};
    return {ReplaceOutcome::Failed, systemErrorText(code)};
}

std::optional<std::string> inCodePage(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const UINT codePage = GetACP();
    // A UTF-8 code page takes neither the flag nor the default-character report.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.data(), length,
                                         nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.data(), length, narrow.data(), size,
                        nullptr, utf8 ? nullptr : &usedDefault);
    // Only a name that reads back unchanged reaches the same file.
    std::wstring back(text.size() + 1, L'\0');
    const int backLength =
        MultiByteToWideChar(codePage, 0, narrow.data(), size, back.data(), static_cast<int>(back.size()));
    if (usedDefault || backLength != length || back.compare(0, text.size(), text) != 0)
        return std::nullopt;
    return narrow;
}

} // namespace

ReplaceResult replaceFile(const std::wstring& replacement, const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool targetIsFile =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (targetIsFile && (attributes & FILE_ATTRIBUTE_READONLY))
        return {ReplaceOutcome::TargetReadOnly, systemErrorText(ERROR_ACCESS_DENIED)};
    if (targetIsFile) {
        // Keeps the target's attributes, access rights and creation time; the old file goes only once the
        // new one can take its name.
        if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
            return {ReplaceOutcome::Replaced, {}};
        const DWORD code = GetLastError();
        // Some file systems (network shares, FAT) cannot replace; a plain move over the target still can.
        if (isInUseError(code) || code == ERROR_ACCESS_DENIED)
            return failure(code, target);
    }
    if (MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {ReplaceOutcome::Replaced, {}};
    return failure(GetLastError(), target);
}

bool isReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}

bool isProcessRunning(unsigned long processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process; anything else: not ours to ask
    DWORD exitCode = 0;
    const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

bool removeFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return DeleteFileW(path.c_str()) != FALSE;
}

std::optional<std::string> narrowPathForCrt(const std::wstring& path) {
    if (auto narrow = inCodePage(path))
        return narrow;
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
    if (length == 0 || length >= size)
        return std::nullopt;
    shortPath.resize(length);
    return inCodePage(shortPath);
}

} // namespace win32
