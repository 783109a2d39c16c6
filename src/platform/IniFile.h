#pragma once

#include <memory>
#include <QString>
#include <QStringList>

// A standard INI text file (UTF-8, "[Section]" and "Key=Value" lines) that other programs can read and
// edit; blanks in section names stay as they are. Loaded on construction, written only by save().
class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return path_; }
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    QStringList keys(const QString& section) const;
    // Writes the whole file atomically; false with the user's message when it cannot, which names the
    // settings by `what` (see settingsNotSavedMessage) and the file.
    bool save(const QString& what, QString* error = nullptr) const;

private:
    struct Data;
    QString path_;
    std::unique_ptr<Data> data_;
};
