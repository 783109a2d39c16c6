/*
 * Protects secrets for the current user: on Windows by handing the bytes to the win32
 * user-protection helpers, elsewhere by sealing them with libsodium's secretbox under a per-user
 * key file in the config folder. The sealed form outside Windows is the magic "GVX1", a random
 * nonce, then the ciphertext with its MAC. Unprotecting checks the magic and the minimum size,
 * reads the key without ever creating one, and fails on any mismatch. Every failing step returns
 * nothing.
 */
#include "platform/SecretProtection.h"

#ifdef Q_OS_WIN
#include "platform/Win32Api.h"

std::optional<QByteArray> protectSecret(const QByteArray& plain) {
    const auto result = win32::protectForUser(std::vector<uint8_t>(plain.begin(), plain.end()));
    if (!result)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(result->data()), static_cast<qsizetype>(result->size()));
}

std::optional<QByteArray> unprotectSecret(const QByteArray& protectedData) {
    const auto result =
        win32::unprotectForUser(std::vector<uint8_t>(protectedData.begin(), protectedData.end()));
    if (!result)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(result->data()), static_cast<qsizetype>(result->size()));
}

#else
#include "platform/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sodium.h>

namespace {

const QByteArray kMagic = QByteArrayLiteral("GVX1");

QString keyPath() {
    return QDir(userConfigFolder()).filePath(QStringLiteral("secret.key"));
}

// Only protecting may create or replace the key; unprotecting without a usable key fails rather
// than making a key that opens nothing stored before.
std::optional<QByteArray> readKey(bool createWhenMissing) {
    QFile file(keyPath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        // A key file of the wrong size opens nothing stored with it: protecting makes a new one, or no
        // password could ever be stored again.
        if (!createWhenMissing)
            return std::nullopt;
        // The reading handle is closed before the file is replaced.
        file.close();
    }
    if (!createWhenMissing)
        return std::nullopt;
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    // The key is saved before it is used, so data protected now can be opened on later runs.
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QDir().mkpath(userConfigFolder());
    QSaveFile out(keyPath());
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        return std::nullopt;
    return key;
}

bool sodiumReady() {
    // sodium_init returns 0 on first success and 1 when already initialized, both accepted; -1
    // means the library cannot be used.
    return sodium_init() >= 0;
}

} // namespace

std::optional<QByteArray> protectSecret(const QByteArray& plain) {
    if (!sodiumReady())
        return std::nullopt;
    const auto key = readKey(true);
    if (!key)
        return std::nullopt;
    QByteArray result = kMagic;
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    // A fresh random nonce per secret, kept in the clear beside the ciphertext, so sealing the
    // same password twice gives different bytes.
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    QByteArray cipher(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(key->constData()));
    return result + nonce + cipher;
}

std::optional<QByteArray> unprotectSecret(const QByteArray& protectedData) {
    // 4 magic bytes plus a 24-byte nonce make 28; anything shorter than 28 plus the 16-byte MAC
    // cannot hold even an empty secret.
    const qsizetype header = kMagic.size() + crypto_secretbox_NONCEBYTES;
    if (!sodiumReady() || !protectedData.startsWith(kMagic) ||
        protectedData.size() < header + static_cast<qsizetype>(crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto key = readKey(false);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = protectedData.mid(kMagic.size(), crypto_secretbox_NONCEBYTES);
    const QByteArray cipher = protectedData.mid(header);
    QByteArray plain(cipher.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The MAC is checked before any plain text is returned, so a wrong key or altered data fails
    // here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   reinterpret_cast<const unsigned char*>(cipher.constData()),
                                   static_cast<unsigned long long>(cipher.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(key->constData())) != 0)
        return std::nullopt;
    return plain;
}
#endif
