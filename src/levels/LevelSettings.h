#pragma once

#include "levels/AlarmLevels.h"
#include "levels/Freshness.h"

#include <QObject>
#include <QString>
#include <QStringList>

class IniFile;

// What the client keeps about levels and freshness. It lives in an INI file of its own beside the chart
// settings, never on the server:
//   [Alarm Levels]    "03.Alert=8", "03.Alarm=10" per type; "C0311011.Alarm=12" per channel
//   [Data Freshness]  "Factor=3", "ThresholdMinutes=" (empty: by interval), "FallbackMinutes=60"
// An empty value means "not set". Anything else that is not a positive finite number, or a key that names
// no type or channel, is left out and noted; the rest of the file still counts.
struct LevelSettings {
    LevelTable levels;
    FreshnessRule freshness;
    bool operator==(const LevelSettings&) const = default;
};

namespace LevelIni {
inline constexpr char kLevelSection[] = "Alarm Levels";
inline constexpr char kFreshnessSection[] = "Data Freshness";
} // namespace LevelIni

// Reads the settings; every value left out adds a note naming the file, the key and the value.
LevelSettings readLevelSettings(const IniFile& ini, QStringList* notes);
// Writes the settings into the file's sections (keys no longer set are emptied); the caller saves.
void writeLevelSettings(const LevelSettings& settings, IniFile& ini);

// The largest level file that is read: a hand-written file holds a few hundred lines; one far larger is
// no level file (and would hold the login and the dialog while it is read), so it is left unread.
inline constexpr qint64 kMaxLevelFileBytes = 1024 * 1024;

// The file name of the level settings, beside the chart settings file.
QString levelSettingsPath(const QString& chartSettingsPath);

// The settings the windows share: loaded once, replaced by the level dialog, and announced when changed.
class LevelBook : public QObject {
    Q_OBJECT
public:
    explicit LevelBook(QString path, QObject* parent = nullptr);

    const QString& path() const { return path_; }
    // Loaded at the first call; the notes of that load are handed out once (to be reported). A file over
    // kMaxLevelFileBytes is not read: the defaults apply and the note says why.
    const LevelSettings& settings();
    QStringList takeNotes();
    // Stores new settings and writes the file; false with a reason when the file cannot be written (the
    // settings still apply for this run). A file too large to read is not overwritten either.
    bool replace(const LevelSettings& settings, QString* error);

signals:
    void changed();

private:
    void loadOnce();

    QString path_;
    bool loaded_ = false;
    bool tooLarge_ = false;
    LevelSettings settings_;
    QStringList notes_;
};
