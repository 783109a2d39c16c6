#pragma once
// Win32 services behind a small interface of standard types, so these sources compile without Qt: a cross
// compiler builds them into a test program that runs under Wine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// The system's text for an error code, without the line break the system appends.
std::wstring systemErrorText(unsigned long code);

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

// Names of the ODBC drivers installed for this program's bitness.
std::vector<std::wstring> installedOdbcDrivers();

std::optional<std::vector<uint8_t>> protectForUser(const std::vector<uint8_t>& plain);
std::optional<std::vector<uint8_t>> unprotectForUser(const std::vector<uint8_t>& protectedData);

// Asks the shell to open the file with its associated program; false when the shell refused (no such
// file, no program for its type). Returns without waiting for the program. Unless quiet, the shell may
// explain a failure in a window of its own.
bool shellOpen(void* parentWindow, const std::wstring& file, bool quiet = false);

// Moving a finished file over its target.
enum class ReplaceOutcome { Replaced, TargetReadOnly, TargetInUse, Failed };
struct ReplaceResult {
    ReplaceOutcome outcome = ReplaceOutcome::Failed;
    std::wstring message; // the system's reason when the outcome is Failed
};
// Gives `replacement` the name `target` in one step. An existing target keeps its attributes and access
// rights; a read-only or open target is left as it was, and so is the replacement.
ReplaceResult replaceFile(const std::wstring& replacement, const std::wstring& target);
bool isReadOnlyFile(const std::wstring& path);
// Deletes a file even when it carries the read-only attribute.
bool removeFile(const std::wstring& path);
// Whether a process with this id runs now (one that cannot be asked counts as running).
bool isProcessRunning(unsigned long processId);
// A name under which the C runtime's narrow fopen reaches `path`: the path in the process's code page when
// that can say every character, else nothing. Short (8.3) names are not used: many data volumes have them
// switched off.
std::optional<std::string> narrowPathForCrt(const std::wstring& path);
// A folder for files that libraries open by narrow names: the user's temporary folder when the code page
// can say its name, else "<ProgramData>\<programName>\Temp" (made when missing). Empty when neither works.
std::optional<std::wstring> narrowScratchFolder(const std::wstring& programName);
// Writes a copy of `source` over `target`, sharing the target as the C runtime does; false with the
// system's reason when that fails.
bool copyOver(const std::wstring& source, const std::wstring& target, std::wstring* error);

} // namespace win32
