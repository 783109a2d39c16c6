#include "demo/DemoReadings.h"

#include "demo/DemoLayout.h"
#include "demo/DemoModels.h"
#include "demo/DemoSqlite.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace demo {
namespace {

constexpr std::int64_t kRowsPerTransaction = 4096;
constexpr std::uint64_t kWeatherSalt = 7;
constexpr std::uint64_t kRawSalt = 1000;
constexpr std::int64_t kCrossingRows = 6 * kStepsPerDay / 24;
constexpr double kAlarmShare = 1.25;
constexpr double kAlertShare = 0.9;

struct Linear {
    double gain = 1.0;
    double offset = 0.0;
    double apply(double value) const { return gain * value + offset; }
};

// How the logger's raw units relate to the converted ones: vibrating-wire digits for strain and water
// level, digits per mm for inclinometers, mV/V for load cells. The zero reading differs per channel.
Linear rawScale(SensorKind kind, Random& random) {
    switch (kind) {
    case SensorKind::Strain:
        return {1.0 / 3.304, random.uniform(2500, 3200)};
    case SensorKind::WaterLevel:
        return {136.0, random.uniform(7000, 8000)};
    case SensorKind::LoadCell:
        return {0.04, random.uniform(-0.05, 0.05)};
    case SensorKind::Inclinometer:
        return {25.0, random.uniform(-20, 20)};
    }
    return {};
}

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// One reading table: its model, its insert statement and the unit transform of each column.
class AreaTable {
public:
    AreaTable(SqliteFile& db, const QString& areaId, std::uint64_t seed, ReadingUnits units,
              const ReadingEvents& events, std::int64_t rows, const DemoCreepOptions& creep)
        : model_(areaId, seed, creep), values_(model_.columns()),
          lastRow_(rows - 1 - (events.stoppedArea == areaId ? events.stoppedRows : 0)) {
        if (events.gapArea == areaId && events.gapRows > 0) {
            gapLastRow_ = rows - 1 - events.gapEndRows;
            gapFirstRow_ = gapLastRow_ - events.gapRows + 1;
        }
        const QString table = quoted(QStringLiteral("Area_") + areaId);
        QString columns = QStringLiteral("\"날짜\" TEXT NOT NULL");
        QString parameters = QStringLiteral("?");
        Random rawRandom(streamSeed(seed, kRawSalt + areaId.at(0).unicode()));
        for (const SensorInfo& sensor : sensorsOf(areaId)) {
            for (const ChannelInfo& channel : sensor.channels) {
                columns += QStringLiteral(", ") + quoted(channel.code) + QStringLiteral(" REAL");
                parameters += QStringLiteral(", ?");
                scales_.push_back(units == ReadingUnits::Raw
                                      ? rawScale(sensorType(sensor.type).kind, rawRandom)
                                      : Linear{});
                const double limit = sensorType(sensor.type).limit;
                targets_.push_back(events.alarmChannels.contains(channel.code)   ? kAlarmShare * limit
                                   : events.alertChannels.contains(channel.code) ? kAlertShare * limit
                                                                                 : 0.0);
            }
        }
        if (static_cast<int>(scales_.size()) != model_.columns()) {
            throw std::logic_error("area model and layout disagree");
        }
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
        insert_ = std::make_unique<SqliteStatement>(
            db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, parameters));
        indexSql_ = QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (\"날짜\")")
                        .arg(quoted(QStringLiteral("Area_") + areaId + QStringLiteral("_날짜")), table);
    }

    void write(const char* time, const Moment& moment, std::int64_t row) {
        if (row > lastRow_)
            return;
        // The models still advance through the gap, so the readings after it are those of a site without one.
        const bool lost = row >= gapFirstRow_ && row <= gapLastRow_;
        if (lost) {
            model_.sample(moment, true, values_.data());
            return;
        }
        // The latest row is complete, so a new site's status board shows a value in every cell.
        model_.sample(moment, row != lastRow_, values_.data());
        cross(row);
        insert_->bindText(1, time, 19);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            insert_->bindReal(static_cast<int>(i) + 2, scales_[i].apply(values_[i]));
        }
        insert_->run();
    }

    const QString& indexSql() const { return indexSql_; }

private:
    // Channels that cross a level move from their model's value to the target over the last rows, on the
    // side of zero they were on.
    void cross(std::int64_t row) {
        const std::int64_t fromEnd = lastRow_ - row;
        if (fromEnd >= kCrossingRows)
            return;
        const double share = double(kCrossingRows - fromEnd) / double(kCrossingRows);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (targets_[i] == 0.0 || std::isnan(values_[i]))
                continue;
            const double target = values_[i] < 0 ? -targets_[i] : targets_[i];
            values_[i] += (target - values_[i]) * share;
        }
    }

    AreaModel model_;
    std::vector<double> values_;
    std::vector<Linear> scales_;
    std::vector<double> targets_; // per column: the level share to reach, 0 for none
    std::int64_t lastRow_;
    std::int64_t gapFirstRow_ = -1;
    std::int64_t gapLastRow_ = -2;
    std::unique_ptr<SqliteStatement> insert_;
    QString indexSql_;
};

// Speed over safety while the file is new: an interrupted run leaves a file that is thrown away anyway.
void prepareForBulkWrite(SqliteFile& db) {
    db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                           " PRAGMA cache_size=-65536;"));
}

} // namespace

void writeReadings(const QString& path, const DemoClock& clock, std::uint64_t seed, ReadingUnits units,
                   const BatchDone& batchDone, const ReadingEvents& events, const DemoCreepOptions& creep) {
    SqliteFile db(path);
    prepareForBulkWrite(db);
    std::vector<std::unique_ptr<AreaTable>> tables;
    for (const AreaInfo& area : areas()) {
        tables.push_back(std::make_unique<AreaTable>(db, area.id, seed, units, events, clock.rows(), creep));
    }

    Weather weather(streamSeed(seed, kWeatherSalt));
    char time[20];
    const std::int64_t rows = clock.rows();
    for (std::int64_t row = 0; row < rows; ++row) {
        if (row % kRowsPerTransaction == 0) {
            db.exec(QStringLiteral("BEGIN"));
        }
        const std::int64_t minute = clock.minuteOf(row);
        DemoClock::format(minute, time);
        const Moment moment = weather.advance(minute, static_cast<double>(row) / kStepsPerDay);
        for (const auto& table : tables) {
            table->write(time, moment, row);
        }
        if ((row + 1) % kRowsPerTransaction == 0 || row + 1 == rows) {
            db.exec(QStringLiteral("COMMIT"));
            if (batchDone && !batchDone(row + 1)) {
                throw std::runtime_error("stopped before the end");
            }
        }
    }
    for (const auto& table : tables) {
        db.exec(table->indexSql());
    }
}

} // namespace demo
