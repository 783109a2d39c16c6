#pragma once

#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>

// The per-user settings store: keys (which may exist without values) holding named string or binary
// values. On Windows it is the registry under HKEY_CURRENT_USER; elsewhere a file in the user's
// configuration folder that keeps the same structure. Key paths are written "\Company\Key".
class RegistryStore {
public:
    enum class ValueType { Missing, String, Binary, Other };

    virtual ~RegistryStore() = default;

    virtual bool keyExists(const QString& key) const = 0;
    // Creates the key (and its parents) when missing; false with a reason when it cannot.
    virtual bool createKey(const QString& key, QString* error) = 0;
    virtual ValueType valueType(const QString& key, const QString& name) const = 0;
    // Empty when the value is missing or of another type.
    virtual std::optional<QString> readString(const QString& key, const QString& name) const = 0;
    virtual std::optional<QByteArray> readBinary(const QString& key, const QString& name) const = 0;
    // Writing creates the key when missing.
    virtual bool writeString(const QString& key, const QString& name, const QString& value,
                             QString* error) = 0;
    virtual bool writeBinary(const QString& key, const QString& name, const QByteArray& value,
                             QString* error) = 0;
    // Where the key is kept, as the user would look for it: the registry key, or the store's file.
    virtual QString location(const QString& key) const = 0;
};

// The store of this platform for the current user.
std::unique_ptr<RegistryStore> userRegistryStore();

// The portable store kept in one file; public so tests can point it at a file of their own.
std::unique_ptr<RegistryStore> fileRegistryStore(const QString& filePath);
