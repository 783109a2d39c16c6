/*
 * Gives RegistryStore two implementations chosen at build time: outside Windows a JSON file store,
 * and on Windows one that hands each call to win32 helpers as wide strings. The file store keeps
 * no state but its path: every query loads and parses the whole file, and every write loads it,
 * changes one key's object and saves the whole document. Key paths are normalized to begin with a
 * backslash, so "Company\Key" and "\Company\Key" name the same entry in both implementations' key
 * lookup and location text.
 */
#include "platform/RegistryStore.h"

#include "platform/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"
#endif

namespace {

// Keys and values in one JSON document: {"\\Key": {"Name": {"type": "sz"|"binary", "data": ...}}}.
// Binary data is kept as base64. Every write rewrites the file atomically.
class FileRegistryStore final : public RegistryStore {
public:
    explicit FileRegistryStore(QString path) : path_(std::move(path)) {}

    // True once createKey or any write has stored the key, even when it holds no values.
    bool keyExists(const QString& key) const override { return load().contains(normalized(key)); }

    bool createKey(const QString& key, QString* error) override {
        QJsonObject root = load();
        // An existing key returns true without rewriting the file.
        if (root.contains(normalized(key)))
            return true;
        root.insert(normalized(key), QJsonObject());
        return save(root, error);
    }

    ValueType valueType(const QString& key, const QString& name) const override {
        // Each step yields an empty object when a part is absent or not an object, so a missing
        // key, a missing name and a malformed entry all come out Missing.
        const QJsonObject value = load().value(normalized(key)).toObject().value(name).toObject();
        if (value.isEmpty())
            return ValueType::Missing;
        const QString type = value.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("sz"))
            return ValueType::String;
        // Any type text besides "sz" or "binary" is Other, which both readers decline.
        return type == QLatin1String("binary") ? ValueType::Binary : ValueType::Other;
    }

    std::optional<QString> readString(const QString& key, const QString& name) const override {
        if (valueType(key, name) != ValueType::String)
            return std::nullopt;
        return value(key, name).value(QStringLiteral("data")).toString();
    }

    std::optional<QByteArray> readBinary(const QString& key, const QString& name) const override {
        if (valueType(key, name) != ValueType::Binary)
            return std::nullopt;
        // The data is stored as base64 text, so it converts to Latin-1 before decoding.
        return QByteArray::fromBase64(value(key, name).value(QStringLiteral("data")).toString().toLatin1());
    }

    bool writeString(const QString& key, const QString& name, const QString& data, QString* error) override {
        return write(key, name, QStringLiteral("sz"), data, error);
    }

    bool writeBinary(const QString& key, const QString& name, const QByteArray& data,
                     QString* error) override {
        return write(key, name, QStringLiteral("binary"), QString::fromLatin1(data.toBase64()), error);
    }

    // The key is ignored: every key lives in the same file.
    QString location(const QString&) const override { return QDir::toNativeSeparators(path_); }

private:
    static QString normalized(const QString& key) {
        QString path = key;
        if (!path.startsWith(QLatin1Char('\\')))
            path.prepend(QLatin1Char('\\'));
        return path;
    }

    QJsonObject value(const QString& key, const QString& name) const {
        return load().value(normalized(key)).toObject().value(name).toObject();
    }

    QJsonObject load() const {
        QFile file(path_);
        // A missing or unreadable file, or text that is not a JSON object, reads as an empty
        // store; a write then saves a document holding only the key written.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    bool save(const QJsonObject& root, QString* error) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            // Only the owner is granted read and write on the file.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(QJsonDocument(root).toJson());
            if (file.commit())
                return true;
        }
        if (error)
            *error = file.errorString();
        return false;
    }

    bool write(const QString& key, const QString& name, const QString& type, const QString& data,
               QString* error) {
        QJsonObject root = load();
        // Other values under the key are kept; only the named value is replaced, its type and data
        // together.
        QJsonObject values = root.value(normalized(key)).toObject();
        values.insert(name, QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
        root.insert(normalized(key), values);
        return save(root, error);
    }

    QString path_;
};

#ifdef Q_OS_WIN
// Forwards each call to the win32 helpers; location reports keys under HKEY_CURRENT_USER, and any
// helper type besides string and binary maps to Other.
class WindowsRegistryStore final : public RegistryStore {
public:
    bool keyExists(const QString& key) const override { return win32::registryKeyExists(key.toStdWString()); }
    bool createKey(const QString& key, QString* error) override {
        std::wstring reason;
        const bool ok = win32::registryCreateKey(key.toStdWString(), &reason);
        if (!ok && error)
            *error = QString::fromStdWString(reason);
        return ok;
    }
    ValueType valueType(const QString& key, const QString& name) const override {
        switch (win32::registryValueType(key.toStdWString(), name.toStdWString())) {
        case win32::RegValueType::Missing:
            return ValueType::Missing;
        case win32::RegValueType::String:
            return ValueType::String;
        case win32::RegValueType::Binary:
            return ValueType::Binary;
        default:
            return ValueType::Other;
        }
    }
    std::optional<QString> readString(const QString& key, const QString& name) const override {
        const auto text = win32::registryReadString(key.toStdWString(), name.toStdWString());
        return text ? std::optional<QString>(QString::fromStdWString(*text)) : std::nullopt;
    }
    std::optional<QByteArray> readBinary(const QString& key, const QString& name) const override {
        const auto data = win32::registryReadBinary(key.toStdWString(), name.toStdWString());
        if (!data)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size()));
    }
    bool writeString(const QString& key, const QString& name, const QString& value, QString* error) override {
        std::wstring reason;
        const bool ok = win32::registryWriteString(key.toStdWString(), name.toStdWString(),
                                                   value.toStdWString(), &reason);
        if (!ok && error)
            *error = QString::fromStdWString(reason);
        return ok;
    }
    bool writeBinary(const QString& key, const QString& name, const QByteArray& value,
                     QString* error) override {
        std::wstring reason;
        // Each char converts to its unsigned byte value, so 0xFF stays 255.
        const std::vector<uint8_t> bytes(value.begin(), value.end());
        const bool ok = win32::registryWriteBinary(key.toStdWString(), name.toStdWString(), bytes, &reason);
        if (!ok && error)
            *error = QString::fromStdWString(reason);
        return ok;
    }
    QString location(const QString& key) const override {
        QString path = key;
        if (!path.startsWith(QLatin1Char('\\')))
            path.prepend(QLatin1Char('\\'));
        // The same backslash rule as the file store: "Company\Key" gives
        // "HKEY_CURRENT_USER\Company\Key".
        return QStringLiteral("HKEY_CURRENT_USER") + path;
    }
};
#endif

} // namespace

std::unique_ptr<RegistryStore> fileRegistryStore(const QString& filePath) {
    return std::make_unique<FileRegistryStore>(filePath);
}

std::unique_ptr<RegistryStore> userRegistryStore() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsRegistryStore>();
#else
    // Other platforms keep the store as "registry.json" in the user's config folder.
    return fileRegistryStore(QDir(userConfigFolder()).filePath(QStringLiteral("registry.json")));
#endif
}
