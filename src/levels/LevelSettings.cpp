/*
 * Reads and writes the alarm-level and freshness settings of an INI file, and keeps them for the
 * program in LevelBook. readLevelSettings fills a LevelTable from the level section and a
 * FreshnessRule from the freshness section, noting every value it cannot use. writeLevelSettings
 * blanks the old level keys before writing the current ones. LevelBook loads on first use and
 * refuses files above a size limit. On replace it applies and announces the new settings in memory
 * before trying to save.
 */
#include "levels/LevelSettings.h"

#include "platform/IniFile.h"

#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kLevelSection = QString::fromLatin1(LevelIni::kLevelSection);
const QString kFreshnessSection = QString::fromLatin1(LevelIni::kFreshnessSection);
const QString kAlert = QStringLiteral("Alert");
const QString kAlarm = QStringLiteral("Alarm");
const QString kFactor = QStringLiteral("Factor");
const QString kThreshold = QStringLiteral("ThresholdMinutes");
const QString kFallback = QStringLiteral("FallbackMinutes");

// The note names only the file's name, not its directory, together with the section, key and raw
// value.
QString note(const IniFile& ini, const QString& section, const QString& key, const QString& value) {
    return QStringLiteral("경보 수준 설정 파일 %1: [%2] %3=%4 은(는) 읽을 수 없어 기본값을 씁니다.")
        .arg(QFileInfo(ini.path()).fileName(), section, key, value);
}

// A positive finite number, or none with `broken` set; an empty text is none without being broken.
std::optional<double> positiveNumber(const QString& text, bool* broken) {
    *broken = false;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Zero, negative, infinite and non-numeric texts are broken, so they are reported instead of
    // silently dropped.
    if (!ok || !isLevel(value)) {
        *broken = true;
        return std::nullopt;
    }
    return value;
}

QString numberText(double value) {
    // Writes up to 15 significant digits without fixed decimals, so 12.5 is written as 12.5.
    return QString::number(value, 'g', 15);
}

void readLevels(const IniFile& ini, LevelSettings& settings, QStringList* notes) {
    static const QRegularExpression typeKey(QStringLiteral("^(\\d{1,2})$"));
    static const QRegularExpression codeKey(QStringLiteral("^[A-Za-z]\\d{7}$"));
    for (const QString& key : ini.keys(kLevelSection)) {
        const QString value = ini.value(kLevelSection, key);
        // The last dot splits owner from level, so "07.Alarm" gives "07" and "Alarm". A key
        // without a dot has dot -1, and dot > 0 below rejects it, as it rejects a leading dot.
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        const QString owner = key.left(dot);
        const QString which = key.mid(dot + 1);
        bool broken = false;
        const std::optional<double> level = positiveNumber(value, &broken);
        const bool knownLevel = dot > 0 && (which.compare(kAlert, Qt::CaseInsensitive) == 0 ||
                                            which.compare(kAlarm, Qt::CaseInsensitive) == 0);
        LevelChoice* choice = nullptr;
        // One or two digits name a sensor type, and toInt drops a leading zero. A letter and seven
        // digits name a channel, stored upper case to match levelsOf's lookup. operator[] creates
        // the entry here, before the value is checked.
        if (knownLevel && typeKey.match(owner).hasMatch())
            choice = &settings.levels.types[owner.toInt()];
        else if (knownLevel && codeKey.match(owner).hasMatch())
            choice = &settings.levels.channels[owner.toUpper()];
        // Unknown keys and broken values are noted and skipped; an entry created above that stays
        // empty is removed below.
        if (!choice || broken) {
            notes->append(note(ini, kLevelSection, key, value));
            continue;
        }
        (which.compare(kAlert, Qt::CaseInsensitive) == 0 ? choice->alert : choice->alarm) = level;
    }
    // Owners whose keys are all empty are not set at all.
    settings.levels.types.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
    settings.levels.channels.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
}

void readFreshness(const IniFile& ini, FreshnessRule& rule, QStringList* notes) {
    // Only keys present in the file change the rule; absent ones keep FreshnessRule's defaults.
    for (const QString& key : {kFactor, kThreshold, kFallback}) {
        if (!ini.contains(kFreshnessSection, key))
            continue;
        const QString value = ini.value(kFreshnessSection, key);
        bool broken = false;
        const std::optional<double> number = positiveNumber(value, &broken);
        if (broken) {
            notes->append(note(ini, kFreshnessSection, key, value));
            continue;
        }
        // An empty ThresholdMinutes clears the fixed threshold, while an empty Factor or
        // FallbackMinutes leaves the value as it was.
        if (key == kThreshold)
            rule.fixedMinutes = number;
        else if (number)
            (key == kFactor ? rule.factor : rule.fallbackIntervalMinutes) = *number;
    }
}

} // namespace

LevelSettings readLevelSettings(const IniFile& ini, QStringList* notes) {
    LevelSettings settings;
    QStringList ignored;
    // The readers always get a list to append to; without a caller's list, the notes go into one
    // that is thrown away.
    QStringList* into = notes ? notes : &ignored;
    readLevels(ini, settings, into);
    readFreshness(ini, settings.freshness, into);
    return settings;
}

void writeLevelSettings(const LevelSettings& settings, IniFile& ini) {
    // Every existing level key is blanked first, so a level no longer in the settings reads back
    // as unset instead of keeping its old value.
    for (const QString& key : ini.keys(kLevelSection))
        ini.setValue(kLevelSection, key, QString());
    const auto write = [&ini](const QString& owner, const LevelChoice& choice) {
        if (choice.alert)
            ini.setValue(kLevelSection, owner + QLatin1Char('.') + kAlert, numberText(*choice.alert));
        if (choice.alarm)
            ini.setValue(kLevelSection, owner + QLatin1Char('.') + kAlarm, numberText(*choice.alarm));
    };
    for (auto it = settings.levels.types.begin(); it != settings.levels.types.end(); ++it)
        write(QStringLiteral("%1").arg(it.key(), 2, 10, QLatin1Char('0')), it.value());
    for (auto it = settings.levels.channels.begin(); it != settings.levels.channels.end(); ++it)
        write(it.key(), it.value());
    const FreshnessRule& rule = settings.freshness;
    ini.setValue(kFreshnessSection, kFactor, numberText(rule.factor));
    // An unset fixed threshold is written as an empty value, which reading turns back into none.
    ini.setValue(kFreshnessSection, kThreshold,
                 rule.fixedMinutes ? numberText(*rule.fixedMinutes) : QString());
    ini.setValue(kFreshnessSection, kFallback, numberText(rule.fallbackIntervalMinutes));
}

QString levelSettingsPath(const QString& chartSettingsPath) {
    // The level file sits in the same directory as the chart settings file.
    return QFileInfo(chartSettingsPath).dir().filePath(QStringLiteral("AlarmLevels.ini"));
}

LevelBook::LevelBook(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

void LevelBook::loadOnce() {
    if (loaded_)
        return;
    // The flag is set before anything is read, so a too-large file is checked only once and its
    // note is added only once.
    loaded_ = true;
    const QFileInfo file(path_);
    // Above kMaxLevelFileBytes the file is not parsed: settings_ keeps the defaults and tooLarge_
    // later stops replace from saving.
    if (file.exists() && file.size() > kMaxLevelFileBytes) {
        tooLarge_ = true;
        notes_.append(
            QStringLiteral("경보 수준 설정 파일이 너무 커서(%1 MB, 최대 %2 MB) 읽지 않고 기본값을 씁니다. "
                           "파일을 확인하거나 지운 뒤 다시 설정해 주십시오.\n%3")
                .arg(QString::number(double(file.size()) / (1024 * 1024), 'f', 1))
                .arg(kMaxLevelFileBytes / (1024 * 1024))
                .arg(QDir::toNativeSeparators(path_)));
        return;
    }
    const IniFile ini(path_);
    settings_ = readLevelSettings(ini, &notes_);
}

const LevelSettings& LevelBook::settings() {
    loadOnce();
    return settings_;
}

QStringList LevelBook::takeNotes() {
    loadOnce();
    // Notes are handed out once, because the list is emptied as it is returned.
    return std::exchange(notes_, {});
}

bool LevelBook::replace(const LevelSettings& settings, QString* error) {
    loadOnce();
    // The new settings take effect and changed() is emitted before saving, so listeners see them
    // even when the save is refused or fails.
    settings_ = settings;
    emit changed();
    // A file that was too large to read is never overwritten, which keeps its contents for the
    // user to inspect.
    if (tooLarge_) {
        if (error)
            *error =
                QStringLiteral("경보 수준 설정 파일이 너무 커서 새 설정을 저장하지 않았습니다. 새 설정은 "
                               "프로그램을 끝낼 때까지 적용됩니다. 파일을 확인하거나 지워 주십시오.\n%1")
                    .arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // The file is opened again at save time, and writeLevelSettings sets keys only in the level
    // and freshness sections.
    IniFile ini(path_);
    writeLevelSettings(settings_, ini);
    return ini.save(QStringLiteral("경보 수준 설정"), error);
}
