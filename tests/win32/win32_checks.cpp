// The Win32 side of the platform layer, run for real: built with the MinGW cross compiler and run under
// Wine (see Win32Checks.cmake). Plain C++ without Qt, so it links only the *_win.cpp sources and the
// Qt-free cores. Prints one line per failed check and closes with "N passed, N failed".

#include "data/SqlServerDriver.h"
#include "platform/Win32Api.h"
#include "platform/WritableLocation.h"

#include <windows.h>

#include <sddl.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Totals of every check() call; wmain prints them in the closing line, and any failure decides its
// exit code.
int passed = 0;
int failed = 0;

// Counts a result; a failure is printed at once and flushed, so its line is out even if a later
// check brings the process down.
void check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what.c_str());
        std::fflush(stdout);
    }
}

// Converts to UTF-8 for printing labels: the first call only measures, the second fills. An empty
// text, or a conversion that returns 0, gives an empty string.
std::string utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// Whether a text ends in a carriage return, line feed or space; the checks use it to require
// system error texts with their trailing line break trimmed.
bool endsInBlank(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ');
}

std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Binary mode, so the content is written byte for byte with no line-end translation; the stream
// closes at the end of the statement.
void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Reads every byte, zeros included; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted so the list does not depend on the order in which the folder is listed.
std::vector<std::wstring> namesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of its own under the temporary folder, removed at the end.
struct Scratch {
    // The process id keeps concurrent runs apart, and anything an earlier run with the same id
    // left behind is removed first.
    Scratch() {
        path = fs::temp_directory_path() / (L"geo-win32-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Read-only attributes are cleared first so remove_all can delete the files the checks made
    // read-only; the error_code overloads keep the destructor from throwing.
    ~Scratch() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// ---- registry: the values the program keeps under HKEY_CURRENT_USER ----

// Gives a key of HKEY_CURRENT_USER an access list in the security descriptor language.
bool setKeyAccess(const std::wstring& key, const wchar_t* descriptor) {
    // The win32:: functions take keys with a leading backslash; the raw API wants a path relative
    // to the root, hence substr(1).
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.substr(1).c_str(), 0, WRITE_DAC, &handle) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR security = nullptr;
    // The descriptor text is converted to a binary descriptor and only its access list is applied;
    // LocalFree releases what the conversion allocated.
    bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor, SDDL_REVISION_1, &security,
                                                                   nullptr) &&
              RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, security) == ERROR_SUCCESS;
    LocalFree(security);
    RegCloseKey(handle);
    return ok;
}

// A key an administrator made read-only for the user: its values are read, only writing fails.
void readOnlyKeyChecks(const std::wstring& key) {
    std::wstring error;
    // The value is written while the key is still writable, so there is something to read once it
    // is locked.
    check(win32::registryWriteString(key, L"TCP_IP0", L"10.1.2.3", &error), "read-only key: value written");
    if (!setKeyAccess(key, L"D:(A;;KR;;;WD)")) {
        check(false, "read-only key: the access list is set");
        return;
    }
    HKEY probe = nullptr;
    // The probe asks whether the lock holds at all: where writing is still granted, the checks
    // below could not pass, so they are skipped with a note.
    const bool enforced =
        RegOpenKeyExW(HKEY_CURRENT_USER, key.substr(1).c_str(), 0, KEY_WRITE, &probe) == ERROR_ACCESS_DENIED;
    if (probe)
        RegCloseKey(probe);
    if (!enforced) {
        std::puts("NOTE: this Wine does not enforce registry access lists; read-only key checks not run");
    } else {
        check(win32::registryKeyExists(key), "read-only key: it exists");
        check(win32::registryValueType(key, L"TCP_IP0") == win32::RegValueType::String,
              "read-only key: the value's type is read");
        check(win32::registryReadString(key, L"TCP_IP0") == std::wstring(L"10.1.2.3"),
              "read-only key: the value is read");
        // Opening a key that already exists must succeed even without write access; only writing a
        // value is refused.
        check(win32::registryCreateKey(key, &error), "read-only key: opening it for the program succeeds");
        check(!win32::registryWriteString(key, L"TCP_IP0", L"0.0.0.0", &error) && !error.empty(),
              "read-only key: writing fails with a reason");
    }
    // Opens the key fully again so the tree can be deleted at the end of registryChecks; the
    // result is not checked.
    setKeyAccess(key, L"D:(A;;KA;;;WD)");
}

void registryChecks() {
    // A key named after the process, so it cannot have been written before this run; the key under
    // it has a parent that must be created too.
    const std::wstring base = L"\\GeovantrixWineCheck" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = base + L"\\EThernet";
    std::wstring error;

    check(!win32::registryKeyExists(key), "registry: a key never written is missing");
    check(win32::registryValueType(key, L"TCP_IP0") == win32::RegValueType::Missing,
          "registry: a value of a missing key is missing");
    check(!win32::registryReadString(key, L"TCP_IP0") && !win32::registryReadBinary(key, L"TCP_IP0"),
          "registry: reading a missing key gives nothing");

    check(win32::registryCreateKey(key, &error) && win32::registryKeyExists(key),
          "registry: a key and its parent are created");
    check(win32::registryKeyExists(base), "registry: the parent key exists");
    check(win32::registryValueType(key, L"TCP_IP0") == win32::RegValueType::Missing,
          "registry: a new key has no values");

    // Names as the program uses them, a Korean one and the key's unnamed default value.
    const std::vector<std::wstring> names{L"TCP_IP0", L"현장 주소", L""};
    const std::vector<std::wstring> texts{L"192.168.0.10", L"서울 지하철 3공구", L""};
    // Each of the three names takes each of the three texts in turn, nine writes that overwrite
    // one another, including the unnamed default value and an empty string.
    for (const auto& name : names) {
        for (const auto& text : texts) {
            const std::string label = "registry: string '" + utf8(text) + "' under name '" + utf8(name) + "'";
            error.clear();
            check(win32::registryWriteString(key, name, text, &error), label + " is written");
            check(win32::registryValueType(key, name) == win32::RegValueType::String,
                  label + " has string type");
            const auto read = win32::registryReadString(key, name);
            check(read && *read == text, label + " reads back");
            check(!win32::registryReadBinary(key, name), label + " is not read as binary");
        }
    }

    // Limits are stored as the 8 bytes of a little-endian IEEE double.
    for (const double limit : {2.0, 0.3, -1.5e-7}) {
        std::vector<uint8_t> stored(8);
        std::memcpy(stored.data(), &limit, 8);
        const std::string label = "registry: double " + std::to_string(limit);
        check(win32::registryWriteBinary(base, L"Limit", stored, &error), label + " is written");
        check(win32::registryValueType(base, L"Limit") == win32::RegValueType::Binary,
              label + " has binary type");
        const auto read = win32::registryReadBinary(base, L"Limit");
        double back = 0;
        if (read && read->size() == 8)
            std::memcpy(&back, read->data(), 8);
        check(read && read->size() == 8 && back == limit, label + " reads back bit for bit");
        check(!win32::registryReadString(base, L"Limit"), label + " is not read as a string");
    }
    // Each byte is i*7 cut to 8 bits, so zero bytes appear inside the data: at i=0 and again at
    // i=256, since 1792 is 7 × 256.
    std::vector<uint8_t> blob(300);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(i * 7);
    check(win32::registryWriteBinary(base, L"Password0", blob, &error) &&
              win32::registryReadBinary(base, L"Password0") == blob,
          "registry: a protected-password sized blob with zero bytes reads back");
    check(win32::registryWriteBinary(base, L"빈 값", {}, &error) &&
              win32::registryReadBinary(base, L"빈 값") == std::vector<uint8_t>{},
          "registry: an empty binary value reads back empty, not missing");

    // A value of a type the program never writes counts as "other" and reads as nothing.
    HKEY raw = nullptr;
    const DWORD number = 7;
    // The DWORD goes through the raw API because the win32:: calls used here write only strings
    // and binary data; if the key cannot be opened, the check below fails.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, base.substr(1).c_str(), 0, KEY_SET_VALUE, &raw) == ERROR_SUCCESS) {
        RegSetValueExW(raw, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        RegCloseKey(raw);
    }
    check(win32::registryValueType(base, L"Count") == win32::RegValueType::Other,
          "registry: a DWORD is of another type");
    check(!win32::registryReadString(base, L"Count") && !win32::registryReadBinary(base, L"Count"),
          "registry: a DWORD reads as neither string nor binary");

    // Writing a value of the other type replaces it.
    win32::registryWriteString(base, L"Swap", L"text", &error);
    // The same name first holds a string, then binary data; the second write must replace both the
    // value and its type.
    win32::registryWriteBinary(base, L"Swap", {1, 2}, &error);
    check(win32::registryValueType(base, L"Swap") == win32::RegValueType::Binary &&
              !win32::registryReadString(base, L"Swap"),
          "registry: a string overwritten by binary data is binary");

    // A key name longer than the system allows fails with the system's reason, as one line.
    error.clear();
    // 300 characters is past the 255 the registry allows in a key name, so the creation must fail
    // and give the system's reason.
    const bool tooLong = win32::registryCreateKey(base + L"\\" + std::wstring(300, L'k'), &error);
    check(!tooLong && !error.empty() && !endsInBlank(error) && error.find(L'\n') == std::wstring::npos,
          "registry: an impossible key is refused with a one-line reason: '" + utf8(error) + "'");
    // A common system message is fetched directly, to check the trimming apart from any registry
    // call.
    const std::wstring denied = win32::systemErrorText(ERROR_ACCESS_DENIED);
    check(!denied.empty() && !endsInBlank(denied), "registry: system error texts lose their line break");

    // The same key as above, already created and holding TCP_IP0, is locked and then opened again
    // before the tree is removed.
    readOnlyKeyChecks(base + L"\\EThernet");

    // Together the two calls remove the test key, its subkeys and its values; the check below
    // confirms nothing is left.
    RegDeleteTreeW(HKEY_CURRENT_USER, base.substr(1).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base.substr(1).c_str());
    check(!win32::registryKeyExists(base), "registry: the test key is gone after the run");
}

// ---- password protection ----

void protectionChecks() {
    // Secrets of 0, 1, 1, 18 and 1004 bytes: empty, a lone zero byte, ASCII, UTF-8 Korean text,
    // and a long one with a zero byte inside, so nothing may treat the data as a C string.
    const std::vector<std::string> secrets{"", std::string(1, '\0'), "a", "비밀번호 1234!",
                                           std::string(1000, 'x') + '\0' + "end"};
    for (const auto& secret : secrets) {
        const std::string label = "protect: a secret of " + std::to_string(secret.size()) + " bytes";
        const auto sealed = win32::protectForUser(bytes(secret));
        check(sealed.has_value(), label + " is protected");
        if (!sealed)
            continue;
        // Secrets under 3 bytes are exempt, since one or two bytes can turn up in protected data
        // by chance.
        check(secret.size() < 3 ||
                  std::search(sealed->begin(), sealed->end(), secret.begin(), secret.end()) == sealed->end(),
              label + " does not appear in clear");
        const auto opened = win32::unprotectForUser(*sealed);
        check(opened && *opened == bytes(secret), label + " round-trips");

        // Any changed byte either is refused or, where the system does not check it, changes nothing.
        int wrong = 0;
        // Flips bits of each byte in turn and tries to open the result; a refusal or the same
        // secret both pass, only a different secret counts as wrong.
        for (size_t at = 0; at < sealed->size(); ++at) {
            std::vector<uint8_t> damaged = *sealed;
            damaged[at] ^= 0x5a;
            const auto result = win32::unprotectForUser(damaged);
            wrong += result && *result != bytes(secret);
        }
        check(wrong == 0, label + ": " + std::to_string(wrong) + " changed bytes gave another secret");
        std::vector<uint8_t> damaged = *sealed;
        // Unlike a changed byte, which may go unchecked, a shortened blob must not open at all.
        damaged.resize(damaged.size() - 5);
        check(!win32::unprotectForUser(damaged), label + ": cut-off data is refused");
    }
    check(!win32::unprotectForUser({}), "protect: nothing to unprotect is refused");
    // Bytes that never came from protectForUser must be refused rather than opened as something
    // else.
    check(!win32::unprotectForUser(bytes("GVX1 not protected at all")), "protect: foreign data is refused");
}

// ---- shell "open" ----

constexpr wchar_t kOpenedExtension[] = L".geowinecheck";

// The program the test registers for its own file type: itself, told which file was opened.
int markOpened(const wchar_t* file) {
    writeFile(fs::path(file).wstring() + L".opened", "opened");
    return 0;
}

// Registers this executable as the open command of the test's own extension under root, through a
// class name.
bool registerOpener(HKEY root) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The command runs this same executable with --opened and the file in place of %1, which wmain
    // sends to markOpened.
    const std::wstring command = L"\"" + std::wstring(self) + L"\" --opened \"%1\"";
    const std::wstring type = L"GeovantrixWineCheck.File";
    const auto set = [&](const std::wstring& key, const std::wstring& value) {
        // REG_SZ sizes are in bytes and include the terminating null: "GeovantrixWineCheck.File"
        // has 24 characters, so 25 × 2 = 50 bytes.
        return RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                               DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    return set(std::wstring(L"Software\\Classes\\") + kOpenedExtension, type) &&
           set(L"Software\\Classes\\" + type + L"\\shell\\open\\command", command);
}

// The tree and key deletes together remove each registration, whatever part of it exists; results
// are ignored.
void unregisterOpener(HKEY root) {
    RegDeleteTreeW(root, (std::wstring(L"Software\\Classes\\") + kOpenedExtension).c_str());
    RegDeleteKeyW(root, (std::wstring(L"Software\\Classes\\") + kOpenedExtension).c_str());
    RegDeleteTreeW(root, L"Software\\Classes\\GeovantrixWineCheck.File");
    RegDeleteKeyW(root, L"Software\\Classes\\GeovantrixWineCheck.File");
}

// Polls every 100 ms because the shell starts the program without waiting for it; after the last
// sleep the file gets one more look, so 20000 ms means 200 sleeps.
bool waitFor(const fs::path& file, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (fs::exists(file))
            return true;
        Sleep(100);
    }
    return fs::exists(file);
}

void shellChecks(const fs::path& folder) {
    const fs::path missing = folder / L"없는 도움말.chm";
    check(!win32::shellOpen(nullptr, missing.wstring(), true), "shell: opening a missing file fails");

    // The program resolves a bare name in the working folder, as the help command does.
    const fs::path document = folder / (std::wstring(L"현장 보고서") + kOpenedExtension);
    writeFile(document, "report");
    // Per-user types are merged into the classes root on Windows; the machine-wide place serves Wine's
    // older class lookup. Both belong to the private prefix the test runs in.
    const bool registered = registerOpener(HKEY_CURRENT_USER);
    registerOpener(HKEY_LOCAL_MACHINE);
    check(registered, "shell: the test file type is registered");
    const fs::path before = fs::current_path();
    // Works from the scratch folder so the bare file name resolves there; the old working folder
    // comes back at once so later relative paths are unaffected.
    fs::current_path(folder);
    const bool opened = win32::shellOpen(nullptr, document.filename().wstring(), true);
    fs::current_path(before);
    check(opened, "shell: opening an existing file of a known type succeeds");
    // Only looked for when the open succeeded, so a failed open does not also cost the 20 s wait.
    check(opened && waitFor(document.wstring() + L".opened", 20000),
          "shell: the program of the file type was started with that file");
    // Both registrations are removed again, whether or not the open worked.
    unregisterOpener(HKEY_CURRENT_USER);
    unregisterOpener(HKEY_LOCAL_MACHINE);

    const fs::path unknown = folder / L"notes.geonoprogram";
    writeFile(unknown, "notes");
    check(!win32::shellOpen(nullptr, unknown.wstring(), true),
          "shell: a file type without a program fails quietly");
}

// ---- replacing a file by a finished one ----

void replaceChecks(const fs::path& folder) {
    const fs::path target = folder / L"측정 결과.xlsx";
    const fs::path part = folder / L"측정 결과.xlsx.AbC123.part";

    // Each step writes a new finished file and replaces the target with it, so the target's
    // content tells which replacement last succeeded.
    writeFile(part, "first");
    auto result = win32::replaceFile(part.wstring(), target.wstring());
    check(result.outcome == win32::ReplaceOutcome::Replaced && readFile(target) == "first" &&
              !fs::exists(part),
          "replace: a new target takes the finished file's name");

    writeFile(part, "second");
    result = win32::replaceFile(part.wstring(), target.wstring());
    check(result.outcome == win32::ReplaceOutcome::Replaced && readFile(target) == "second" &&
              !fs::exists(part),
          "replace: an existing target is replaced");

    // A read-only target must be refused as such and not overwritten; its attribute is cleared
    // again once the refusal is checked.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    check(win32::isReadOnlyFile(target.wstring()), "replace: a read-only target is seen as such");
    writeFile(part, "third");
    result = win32::replaceFile(part.wstring(), target.wstring());
    check(result.outcome == win32::ReplaceOutcome::TargetReadOnly,
          "replace: a read-only target is refused as read-only");
    check(readFile(target) == "second" && readFile(part) == "third",
          "replace: a refused replacement changes neither file");
    // A refusal leaves the finished file behind, so the caller must be able to remove it.
    check(win32::removeFile(part.wstring()) && !fs::exists(part),
          "replace: the finished file can be removed after a refusal");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Another program reading the workbook without sharing its deletion.
    const HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The reader shares reading and writing but not deletion, so the target cannot be replaced
    // while it stays open.
    check(reader != INVALID_HANDLE_VALUE, "replace: the target is opened by another reader");
    writeFile(part, "fourth");
    result = win32::replaceFile(part.wstring(), target.wstring());
    // The label carries the outcome's number and message, to show what came back instead.
    check(result.outcome == win32::ReplaceOutcome::TargetInUse,
          "replace: an open target is refused as in use (got " + std::to_string(int(result.outcome)) + ": " +
              utf8(result.message) + ")");
    CloseHandle(reader);
    check(readFile(target) == "second" && readFile(part) == "fourth",
          "replace: an open target is left as it was");
    // The same finished file, left in place by the refusal, replaces the target once the reader is
    // gone.
    result = win32::replaceFile(part.wstring(), target.wstring());
    check(result.outcome == win32::ReplaceOutcome::Replaced && readFile(target) == "fourth",
          "replace: once closed, the target is replaced");

    const fs::path folderTarget = folder / L"폴더.xlsx";
    // A folder under the target's name blocks replacement for a reason other than read-only or in
    // use, so the general Failed outcome is expected.
    fs::create_directory(folderTarget);
    writeFile(part, "fifth");
    result = win32::replaceFile(part.wstring(), folderTarget.wstring());
    check(result.outcome == win32::ReplaceOutcome::Failed && !result.message.empty() &&
              !endsInBlank(result.message),
          "replace: a folder in the way fails with the system's reason: '" + utf8(result.message) + "'");
    win32::removeFile(part.wstring());

    SetFileAttributesW(part.c_str(), FILE_ATTRIBUTE_NORMAL);
    writeFile(part, "stale");
    // removeFile must get rid of a finished file even when it is read-only.
    SetFileAttributesW(part.c_str(), FILE_ATTRIBUTE_READONLY);
    check(win32::removeFile(part.wstring()) && !fs::exists(part),
          "replace: a read-only leftover can be removed");
}

// ---- names for the C runtime's narrow fopen (libxlsxwriter in a MinGW build) ----

void narrowPathChecks(const fs::path& folder) {
    const fs::path plain = folder / L"plain.xlsx";
    writeFile(plain, "");
    // narrowPathForCrt gives a name fopen can open, or nothing when there is none.
    const auto plainNarrow = win32::narrowPathForCrt(plain.wstring());
    check(plainNarrow && *plainNarrow == plain.string(), "narrow: an ASCII path stays as it is");

    const fs::path koreanFolder = folder / L"현장 자료";
    fs::create_directories(koreanFolder);
    // Hangul in both the folder and the file name, so either part alone could defeat a narrow
    // name.
    const fs::path korean = koreanFolder / L"결과 2024년.xlsx.Q1w2E3.part";
    writeFile(korean, "");
    const auto narrow = win32::narrowPathForCrt(korean.wstring());
    // The manifest makes the code page UTF-8, which names every path; a code page without Hangul names
    // none, and no short name stands in.
    check(narrow.has_value() == (GetACP() == CP_UTF8),
          "narrow: a Korean path has a narrow name exactly in UTF-8 (code page " + std::to_string(GetACP()) +
              ")");
    // Only with a narrow name can the write through fopen be tried.
    if (narrow) {
        FILE* file = std::fopen(narrow->c_str(), "wb");
        check(file != nullptr, "narrow: fopen opens the narrow name");
        if (file) {
            std::fputs("workbook bytes", file);
            std::fclose(file);
        }
        check(readFile(korean) == "workbook bytes", "narrow: what fopen wrote is in the Korean-named file");
        // A count of one shows fopen wrote into the Korean-named file itself and made no second
        // file.
        check(namesIn(koreanFolder).size() == 1, "narrow: no other file was made");
    }

    // The folder for files opened by narrow names: it exists and its name survives the code page.
    const auto scratch = win32::narrowScratchFolder(L"GeovantrixWineCheck");
    // The folder must exist and also have a narrow name of its own, so files opened inside it can
    // be named for fopen.
    check(scratch && fs::is_directory(*scratch) && win32::narrowPathForCrt(*scratch),
          "narrow: a scratch folder with a narrow name exists");

    // A staged file is copied over its target while the target is held open, shared, elsewhere.
    const fs::path staged = folder / L"staged.xlsx";
    writeFile(staged, "the finished workbook");
    // Held with read and write sharing, as another program might keep the workbook open; the copy
    // must still land in the file.
    const HANDLE held =
        CreateFileW(korean.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring error;
    // The reason goes into the label below, so a failure shows why.
    const bool copied = win32::copyOver(staged.wstring(), korean.wstring(), &error);
    CloseHandle(held);
    check(copied && readFile(korean) == "the finished workbook",
          "narrow: a staged file is copied over a held target: '" + utf8(error) + "'");
    check(!win32::copyOver((folder / L"missing").wstring(), korean.wstring(), &error) && !error.empty(),
          "narrow: copying a missing file fails with a reason");
}

// ---- where the settings file may go ----

void writableChecks(const fs::path& folder) {
    const fs::path programFolder = folder / L"프로그램";
    fs::create_directories(programFolder);
    // The settings file as it lies in the program's folder; canWriteFile is asked about it in each
    // state below.
    const fs::path ini = programFolder / L"GeovantrixDLSTClient.INI";

    check(canWriteFile(ini), "settings: a missing file in a writable folder can be written");
    // Finding out that a file could be made must not make one.
    check(namesIn(programFolder).empty(), "settings: the probe leaves nothing behind");

    writeFile(ini, "[Range]\nVMax=10\n");
    check(canWriteFile(ini), "settings: an existing file can be written");
    check(readFile(ini) == "[Range]\nVMax=10\n", "settings: trying does not change the file");

    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    check(!canWriteFile(ini), "settings: a read-only file cannot be written");
    // Cleared again before the lock test, so only the lock can make that check fail.
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Another program holding the file without sharing it.
    const HANDLE holder = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Share mode 0 keeps every other opener out, so the write probe cannot open it.
    check(holder != INVALID_HANDLE_VALUE && !canWriteFile(ini),
          "settings: a file locked by another program cannot be written");
    CloseHandle(holder);

    // A folder that cannot exist stands for one without write permission: Wine runs as the superuser here.
    const fs::path blocker = folder / L"파일";
    // A file named like the folder the settings would need, so that folder can never be created.
    writeFile(blocker, "");
    check(!canWriteFile(blocker / L"GeovantrixDLSTClient.INI"),
          "settings: a folder that cannot be made is not writable");
    check(!canWriteFile(folder / L"없는 폴더" / L"GeovantrixDLSTClient.INI"),
          "settings: a missing folder is not writable");
    check(!canWriteFile(programFolder), "settings: a folder is not a settings file");
}

// ---- the SQL Server driver the connection asks for ----

void odbcChecks() {
    // Each value under this key names a driver; its data tells whether it is installed.
    const wchar_t* list = L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
    const auto has = [](const std::vector<std::wstring>& names, const std::wstring& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Read before the test entries are added, so the count afterwards can be compared.
    const auto before = win32::installedOdbcDrivers();
    const std::wstring installed = L"Installed";
    const std::wstring notInstalled = L"Not installed";
    // Two entries differing only in their data: only "Installed" may make a driver count as
    // present.
    const bool written =
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, list, L"ODBC Driver 18 for SQL Server", REG_SZ, installed.c_str(),
                        DWORD((installed.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, list, L"ODBC Driver 19 for SQL Server", REG_SZ,
                        notInstalled.c_str(),
                        DWORD((notInstalled.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    check(written, "odbc: test drivers are listed in the registry");
    const auto after = win32::installedOdbcDrivers();
    check(has(after, L"ODBC Driver 18 for SQL Server"), "odbc: an installed driver is found");
    check(!has(after, L"ODBC Driver 19 for SQL Server"), "odbc: a driver not marked installed is left out");
    // The count grows by exactly one, the driver marked installed; the 19 entry must not be
    // counted.
    check(after.size() == before.size() + 1, "odbc: the other drivers are still listed");

    std::vector<std::string> names;
    // chooseSqlServerDriver takes narrow strings, so the names are converted to UTF-8 first.
    for (const auto& name : after)
        names.push_back(utf8(name));
    const SqlServerDriver chosen = chooseSqlServerDriver(names);
    check(chosen.name == "ODBC Driver 18 for SQL Server" && chosen.attributes == "Encrypt=no;",
          "odbc: the newest driver is chosen, with its encryption setting: " + chosen.name);

    HKEY key = nullptr;
    // The test entries are removed again; if the key cannot be opened they stay.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, list, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"ODBC Driver 18 for SQL Server");
        RegDeleteValueW(key, L"ODBC Driver 19 for SQL Server");
        RegCloseKey(key);
    }
}

// ---- the program's resources, compiled into this test from the same script ----

void resourceChecks() {
    // Loads the icon resource by its name from this executable, asking for the 32-pixel size.
    check(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, 32, 32, 0) != nullptr,
          "resources: the program icon loads at 32 pixels");
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    // The first call gives the size of the version data; a zero size leaves info empty and the
    // check fails without a second call.
    std::vector<BYTE> info(GetFileVersionInfoSizeW(self, &ignored));
    wchar_t* text = nullptr;
    UINT length = 0;
    // VerQueryValueW points text into info's buffer rather than copying, so info must outlive
    // every use of text.
    const bool found = !info.empty() && GetFileVersionInfoW(self, 0, DWORD(info.size()), info.data()) &&
                       VerQueryValueW(info.data(), L"\\StringFileInfo\\041204B0\\FileVersion",
                                      reinterpret_cast<void**>(&text), &length);
    // GEO_EXPECTED_VERSION comes from the build as a macro; the file version must equal it
    // exactly.
    check(found && text && utf8(text) == GEO_EXPECTED_VERSION,
          std::string("resources: the file version is ") + GEO_EXPECTED_VERSION);

    // The manifest asks for UTF-8 as the process's code page; where the system honours it (Windows 10
    // 1903 and later) every narrow name is UTF-8.
    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    // The manifest resource is not null-terminated text, so its length comes from SizeofResource;
    // a missing resource leaves an empty string and the check fails.
    const char* manifestText =
        manifest ? static_cast<const char*>(LockResource(LoadResource(nullptr, manifest))) : nullptr;
    const std::string declared =
        manifestText ? std::string(manifestText, SizeofResource(nullptr, manifest)) : std::string();
    check(declared.find("<activeCodePage") != std::string::npos &&
              declared.find(">UTF-8</activeCodePage>") != std::string::npos,
          "resources: the manifest asks for the UTF-8 code page");
    // A system that ignores the code page is only noted, not failed; the narrow path checks
    // already expect either code page.
    if (GetACP() != CP_UTF8)
        std::printf("NOTE: this system does not honour the manifest's code page (it is %u)\n", GetACP());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--opened")
        return markOpened(argv[2]);

    // Plain "\n" line ends, so the closing line reads the same as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    // The scratch folder lives until wmain returns, after the closing line, so every check can
    // write into it.
    Scratch scratch;
    // The checks share only the counters; the registry and ODBC ones clean up their own keys.
    registryChecks();
    protectionChecks();
    shellChecks(scratch.path);
    replaceChecks(scratch.path);
    narrowPathChecks(scratch.path);
    writableChecks(scratch.path);
    odbcChecks();
    resourceChecks();

    std::printf("%d passed, %d failed\n", passed, failed);
    // Exit code 1 on any failure, so the test runner sees it even if nobody reads the output.
    return failed == 0 ? 0 : 1;
}
