#pragma once
// Qt-free, so that the Windows build of it can be tested under Wine.

#include <filesystem>

// Whether this process can write `file`: an existing file is opened for writing (without changing it), a
// missing one is tried by creating and removing a probe file beside it; a file marked read-only counts as
// not writable. Permission bits alone do not tell: access lists (NTFS), sharing locks and read-only
// mounts decide only when a file is opened.
bool canWriteFile(const std::filesystem::path& file);
