#pragma once

#include <functional>
#include <optional>
#include <QString>

class RegistryStore;

// The connection settings and chart limits the main window keeps per user.
struct StoredSettings {
    QString serverAddress;
    QString loginUser;
    QString loginPassword;
    double limit = 0.0;
    double vLimitX = 0.0;
    double vLimitY = 0.0;
    double vLimitZ = 0.0;
    // Seconds a statement may run on the server before it is abandoned (registry value "QueryTimeout").
    int queryTimeoutSeconds = 30;
};

// How loading reports what it meets: an expected notice with its fixed text, or an unexpected failure for
// the application's error report.
struct SettingsFeedback {
    std::function<void(const QString&)> message;
    std::function<void(const QString&)> error;
};

// Loads and saves StoredSettings in the registry layout of the program (keys "\GeovantrixDLSTClient" and
// "\GeovantrixDLSTClient\EThernet"); the password is stored protected, limits as 8-byte doubles.
class SettingsStore {
public:
    SettingsStore(RegistryStore& registry, QString defaultPassword);

    // Fills every field, writing defaults where values are missing. A failure to read the login name or
    // the password stops loading there and is reported as an error.
    void load(StoredSettings& settings, const SettingsFeedback& feedback);
    bool saveConnection(const StoredSettings& settings, QString* error);
    bool saveLimits(const StoredSettings& settings, QString* error);

private:
    bool writePassword(const QString& password, QString* error);

    RegistryStore& registry_;
    QString defaultPassword_;
};

// 8-byte little-endian IEEE 754 form of a limit value, and back (empty unless exactly 8 bytes).
QByteArray encodeRegistryDouble(double value);
std::optional<double> decodeRegistryDouble(const QByteArray& bytes);

// The installation's default password, from the installation file beside the program; empty when absent.
QString installationDefaultPassword();
