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
    return inCodePage(path);
}

namespace {

std::wstring environmentFolder(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::optional<std::wstring> narrowScratchFolder(const std::wstring& programName) {
    std::vector<std::wstring> candidates;
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length > 0 && length <= MAX_PATH)
        candidates.emplace_back(temp, length);
    // The machine's shared data folder ("C:\ProgramData"), whose name is plain ASCII on every system and
    // where every user may make folders.
    const std::wstring programData = environmentFolder(L"ProgramData");
    if (!programData.empty())
        candidates.push_back(programData + L"\\" + programName + L"\\Temp");
    for (std::wstring folder : candidates) {
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
            folder.pop_back();
        if (folder.empty() || !inCodePage(folder))
            continue;
        if (!isFolder(folder)) {
            const size_t parent = folder.rfind(L'\\');
            if (parent != std::wstring::npos)
                CreateDirectoryW(folder.substr(0, parent).c_str(), nullptr);
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        if (isFolder(folder))
            return folder;
    }
    return std::nullopt;
}

bool copyOver(const std::wstring& source, const std::wstring& target, std::wstring* error) {
    // Shared for every access, so a target another part of the program keeps open (the export's
    // placeholder, opened with the right to delete it) is written in place.
    const HANDLE in = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        *error = systemErrorText(GetLastError());
        return false;
    }
    const HANDLE out =
        CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        *error = systemErrorText(GetLastError());
        CloseHandle(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(out, buffer.data(), got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    if (!ok)
        *error = systemErrorText(GetLastError());
    CloseHandle(in);
    if (!CloseHandle(out) && ok) {
        *error = systemErrorText(GetLastError());
        ok = false;
    }
    return ok;
}

} // namespace win32
