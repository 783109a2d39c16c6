/*
 * Keeps the per-user connection settings and chart limits in the registry through RegistryStore:
 * the server address under the nested key, and the login name, password and limits under the main
 * key. load fills a StoredSettings in a fixed order, writes a default back wherever a value is
 * missing or unusable, and reports through the two SettingsFeedback callbacks. saveConnection and
 * saveLimits each write one group and turn the first failed write into a settingsNotSavedMessage
 * text. The password is stored as binary through protectSecret, and the limits as 8-byte doubles.
 */
#include "client/SettingsStore.h"

#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/RegistryStore.h"
#include "platform/SecretProtection.h"
#include "platform/SettingsSaveFailure.h"

#include <cstring>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kMainKey = QStringLiteral("\\GeovantrixDLSTClient");
const QString kEthernetKey = QStringLiteral("\\GeovantrixDLSTClient\\EThernet");
// Names of what could not be saved, as the user reads them.
const QString kConnectionSettings = QStringLiteral("연결 설정");
// Used only when load cannot create the main key; failed saves of the main key's connection values
// still name the connection settings.
const QString kUserSettings = QStringLiteral("사용자 설정");
const QString kServerValue = QStringLiteral("TCP_IP0");
const QString kUserValue = QStringLiteral("UserID0");
const QString kPasswordValue = QStringLiteral("Password0");
const QString kDefaultServer = QStringLiteral("0.0.0.0");
const QString kDefaultUser = QStringLiteral("User");
constexpr double kDefaultLimit = 2.0;
constexpr double kDefaultVLimit = 5.0;

} // namespace

// Copies the double's bit pattern and stores it least significant byte first, so 2.0 (bits
// 0x4000000000000000) becomes seven zero bytes followed by 0x40.
QByteArray encodeRegistryDouble(double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// Any length other than 8 yields nullopt, which load treats as missing and replaces with the
// default.
std::optional<double> decodeRegistryDouble(const QByteArray& bytes) {
    if (bytes.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Empty when the installation file beside the program does not exist; otherwise whatever IniFile
// gives for Login/DefaultPassword.
QString installationDefaultPassword() {
    const QString path = programPathWithExtension(QStringLiteral(".installation.ini"));
    if (!QFileInfo::exists(path))
        return {};
    return IniFile(path).value(QStringLiteral("Login"), QStringLiteral("DefaultPassword"));
}

SettingsStore::SettingsStore(RegistryStore& registry, QString defaultPassword)
    : registry_(registry), defaultPassword_(std::move(defaultPassword)) {}

// reason points at the caller's error or at a local, so both failure paths can write it
// unconditionally; on a registry failure, the detail that writeBinary put into reason is then
// wrapped with the main key's location.
bool SettingsStore::writePassword(const QString& password, QString* error) {
    QString ignored;
    QString* reason = error ? error : &ignored;
    const auto protectedData = protectSecret(password.toUtf8());
    if (!protectedData) {
        *reason = QStringLiteral("비밀번호를 이 사용자의 보호된 형태로 저장하지 못했습니다. 사용자 설정 "
                                 "폴더를 쓸 수 있는지 확인해 주십시오.");
        return false;
    }
    if (registry_.writeBinary(kMainKey, kPasswordValue, *protectedData, reason))
        return true;
    *reason = settingsNotSavedMessage(kConnectionSettings, registry_.location(kMainKey), *reason);
    return false;
}

void SettingsStore::load(StoredSettings& settings, const SettingsFeedback& feedback) {
    QString error;
    // Server address: the key is opened without creating it first, so an existing key without the value
    // leaves the address empty and writes nothing.
    if (registry_.keyExists(kEthernetKey)) {
        const auto type = registry_.valueType(kEthernetKey, kServerValue);
        if (type == RegistryStore::ValueType::Missing) {
            settings.serverAddress.clear();
        } else if (type == RegistryStore::ValueType::String) {
            settings.serverAddress = registry_.readString(kEthernetKey, kServerValue).value_or(QString());
        } else {
            // A value of another type is overwritten with the default address, which is used
            // whether or not the write succeeded.
            registry_.writeString(kEthernetKey, kServerValue, kDefaultServer, &error);
            settings.serverAddress = kDefaultServer;
        }
    } else if (registry_.createKey(kEthernetKey, &error)) {
        // The key did not exist and was just created; here a failed write of the default is shown
        // as a notice.
        settings.serverAddress = kDefaultServer;
        if (!registry_.writeString(kEthernetKey, kServerValue, kDefaultServer, &error))
            feedback.message(
                settingsNotSavedMessage(kConnectionSettings, registry_.location(kEthernetKey), error));
    } else {
        // The key was neither found nor created: only a notice is shown, and loading goes on with
        // serverAddress as the caller passed it.
        feedback.message(QStringLiteral("레지스트리 등록 에러!"));
    }

    // Unlike the address key, failing to create the main key ends loading, which leaves name,
    // password and limits as the caller passed them.
    if (!registry_.createKey(kMainKey, &error)) {
        feedback.error(settingsNotSavedMessage(kUserSettings, registry_.location(kMainKey), error));
        return;
    }

    const auto userType = registry_.valueType(kMainKey, kUserValue);
    // A name of another type stops loading with an error instead of being replaced by the default.
    if (userType != RegistryStore::ValueType::Missing && userType != RegistryStore::ValueType::String) {
        feedback.error(QStringLiteral("Invalid data type for '%1'").arg(kUserValue));
        return;
    }
    settings.loginUser = registry_.readString(kMainKey, kUserValue).value_or(QString());
    if (settings.loginUser.isEmpty()) {
        registry_.writeString(kMainKey, kUserValue, kDefaultUser, &error);
        settings.loginUser = kDefaultUser;
    }

    // Only the Binary case unprotects, and an unreadable protected password returns before the
    // default below, so a stored password is not overwritten just because it could not be read.
    switch (registry_.valueType(kMainKey, kPasswordValue)) {
    case RegistryStore::ValueType::Missing:
        settings.loginPassword.clear();
        break;
    case RegistryStore::ValueType::String:
        // The plain form of earlier settings; the next save stores it protected.
        settings.loginPassword = registry_.readString(kMainKey, kPasswordValue).value_or(QString());
        break;
    case RegistryStore::ValueType::Binary: {
        const auto plain =
            unprotectSecret(registry_.readBinary(kMainKey, kPasswordValue).value_or(QByteArray()));
        if (!plain) {
            feedback.error(QStringLiteral(
                "저장된 비밀번호를 읽을 수 없습니다. \"연결 하기\"에서 비밀번호를 다시 입력해 주십시오."));
            return;
        }
        settings.loginPassword = QString::fromUtf8(*plain);
        break;
    }
    case RegistryStore::ValueType::Other:
        feedback.error(QStringLiteral("Invalid data type for '%1'").arg(kPasswordValue));
        return;
    }
    // A missing value, an empty string and an empty unprotected value all get the default password
    // given at construction, which is written back in protected form.
    if (settings.loginPassword.isEmpty()) {
        writePassword(defaultPassword_, &error);
        settings.loginPassword = defaultPassword_;
    }

    // A value that is missing, unreadable or not exactly 8 bytes gives nullopt.
    auto readDouble = [&](const QString& name) -> std::optional<double> {
        const auto bytes = registry_.readBinary(kMainKey, name);
        return bytes ? decodeRegistryDouble(*bytes) : std::nullopt;
    };
    if (const auto limit = readDouble(QStringLiteral("Limit"))) {
        settings.limit = *limit;
    } else {
        registry_.writeBinary(kMainKey, QStringLiteral("Limit"), encodeRegistryDouble(kDefaultLimit), &error);
        settings.limit = kDefaultLimit;
    }
    const auto x = readDouble(QStringLiteral("VLimitX"));
    const auto y = readDouble(QStringLiteral("VLimitY"));
    const auto z = readDouble(QStringLiteral("VLimitZ"));
    // The axis limits count only as a set: if X and Y are stored but Z is missing or 4 bytes long,
    // all three are rewritten and set to 5.0.
    if (x && y && z) {
        settings.vLimitX = *x;
        settings.vLimitY = *y;
        settings.vLimitZ = *z;
    } else {
        for (const char* name : {"VLimitX", "VLimitY", "VLimitZ"})
            registry_.writeBinary(kMainKey, QLatin1String(name), encodeRegistryDouble(kDefaultVLimit),
                                  &error);
        settings.vLimitX = settings.vLimitY = settings.vLimitZ = kDefaultVLimit;
    }
    // An administrator may set the query timeout; it is never written, so the default can change later.
    if (const auto text = registry_.readString(kMainKey, QStringLiteral("QueryTimeout"))) {
        bool ok = false;
        const int seconds = text->trimmed().toInt(&ok);
        // Trimmed text within 0..3600 seconds is taken, so " 90 " gives 90, while "5000" or "abc"
        // leaves the field unchanged (30 from StoredSettings unless the caller set it).
        if (ok && seconds >= 0 && seconds <= 3600)
            settings.queryTimeoutSeconds = seconds;
    }
}

// Writes the address, then the name, then the password, stopping at the first failure; values
// written before it stay written, and the message names the key of the failed write.
bool SettingsStore::saveConnection(const StoredSettings& settings, QString* error) {
    QString detail;
    if (!registry_.writeString(kEthernetKey, kServerValue, settings.serverAddress, &detail)) {
        if (error)
            *error = settingsNotSavedMessage(kConnectionSettings, registry_.location(kEthernetKey), detail);
        return false;
    }
    if (!registry_.writeString(kMainKey, kUserValue, settings.loginUser, &detail)) {
        if (error)
            *error = settingsNotSavedMessage(kConnectionSettings, registry_.location(kMainKey), detail);
        return false;
    }
    return writePassword(settings.loginPassword, error);
}

bool SettingsStore::saveLimits(const StoredSettings& settings, QString* error) {
    QString detail;
    // && stops at the first failed write, so detail holds that write's reason and the later limits
    // keep their stored values.
    const bool saved = registry_.writeBinary(kMainKey, QStringLiteral("Limit"),
                                             encodeRegistryDouble(settings.limit), &detail) &&
                       registry_.writeBinary(kMainKey, QStringLiteral("VLimitX"),
                                             encodeRegistryDouble(settings.vLimitX), &detail) &&
                       registry_.writeBinary(kMainKey, QStringLiteral("VLimitY"),
                                             encodeRegistryDouble(settings.vLimitY), &detail) &&
                       registry_.writeBinary(kMainKey, QStringLiteral("VLimitZ"),
                                             encodeRegistryDouble(settings.vLimitZ), &detail);
    if (!saved && error)
        *error = settingsNotSavedMessage(QStringLiteral("한계값 설정"), registry_.location(kMainKey), detail);
    return saved;
}
