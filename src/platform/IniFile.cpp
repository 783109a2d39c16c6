/*
 * Wraps a SimpleIni document behind IniFile's Qt-facing methods. The constructor reads the whole
 * file once; lookups and setValue work on the copy in memory, converting each section, key and
 * value to and from UTF-8; only save writes text back. A file that cannot be opened leaves an
 * empty document, so reads return their fallbacks.
 */
#include "platform/IniFile.h"

#include "platform/SettingsSaveFailure.h"

#define SI_NO_CONVERSION
// The library is used as headers only; Debian's packaging compiles the implementation in only on request.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <list>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

struct IniFile::Data {
    // The constructor flags turn on UTF-8 and turn off both repeated keys and multi-line values.
    CSimpleIniA ini{true, false, false};
};

IniFile::IniFile(QString path) : path_(std::move(path)), data_(std::make_unique<Data>()) {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        data_->ini.LoadData(text.constData(), static_cast<size_t>(text.size()));
    }
}

IniFile::~IniFile() = default;

bool IniFile::contains(const QString& section, const QString& key) const {
    // A null default tells a missing key apart from one set to an empty value.
    return data_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const char* text = data_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return text ? QString::fromUtf8(text) : fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    data_->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
}

QStringList IniFile::keys(const QString& section) const {
    CSimpleIniA::TNamesDepend names;
    data_->ini.GetAllKeys(section.toUtf8().constData(), names);
    // Sorting by load order gives the keys in file order, with keys set later at the end.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result << QString::fromUtf8(entry.pItem);
    return result;
}

bool IniFile::save(const QString& what, QString* error) const {
    std::string text;
    data_->ini.Save(text);
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous file
    // whole.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.data(), static_cast<qint64>(text.size()));
        if (file.commit())
            return true;
    }
    if (error)
        *error = settingsNotSavedMessage(what, QDir::toNativeSeparators(path_), file.errorString());
    return false;
}
