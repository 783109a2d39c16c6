#pragma once

#include <optional>
#include <QByteArray>

// Protects a secret for the current user so that it is never stored in clear: the system's per-user data
// protection on Windows, elsewhere an authenticated secret box under a per-user key file (mode 0600)
// made on first use.
std::optional<QByteArray> protectSecret(const QByteArray& plain);
// Empty when the data cannot be unprotected for this user (another user's data, damaged, no key).
std::optional<QByteArray> unprotectSecret(const QByteArray& protectedData);
