/*
 * Writes a complete demo site into a folder: the catalogue and the converted and raw reading files
 * are first written under ".part" names, then renamed over any old site, and on failure the parts
 * are deleted. The two reading files are written at the same time, raw on a JobThread and
 * converted on the calling thread. The two writers share an atomic stop flag and the raw writer's
 * row count, so that either side can stop the other and progress reflects the slower file. The
 * exported helpers list the layout's areas and channel columns and the time of a site's first
 * reading.
 */
#include "demo/DemoSite.h"

#include "demo/DemoCatalogue.h"
#include "demo/DemoClock.h"
#include "demo/DemoLayout.h"
#include "demo/DemoReadings.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <QDir>
#include <QFile>
#include <QThread>
#include <stdexcept>

namespace {

const QStringList& siteFiles() {
    // ST_Data last: a site is taken as present once this file exists.
    static const QStringList names{QStringLiteral("Sensor_ID"), QStringLiteral("ST_DataRaw"),
                                   QStringLiteral("ST_Data")};
    return names;
}

QString finalPath(const QDir& dir, const QString& name) {
    return dir.filePath(name + QStringLiteral(".sqlite"));
}
QString partPath(const QDir& dir, const QString& name) {
    return finalPath(dir, name) + QStringLiteral(".part");
}

void removeFile(const QString& path) {
    // A missing file is not an error, only one that exists and cannot be removed.
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw std::runtime_error("cannot remove " + path.toStdString());
    }
}

void removeParts(const QDir& dir) {
    for (const QString& name : siteFiles()) {
        // Return value ignored: a part that was never written is simply absent.
        QFile::remove(partPath(dir, name));
    }
}

// Replaces the old site; stale journal files of an old database would corrupt the new one.
void publish(const QDir& dir) {
    for (const QString& name : siteFiles()) {
        const QString target = finalPath(dir, name);
        // The old database and any journal, WAL or shared-memory file beside it must go before the
        // new file takes its name.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            removeFile(target + QLatin1String(suffix));
        }
        // Files are renamed in siteFiles() order, so ST_Data, which marks a site as present,
        // appears last.
        if (!QFile::rename(partPath(dir, name), target)) {
            throw std::runtime_error("cannot rename to " + target.toStdString());
        }
    }
}

// Runs one job on a thread of its own; Qt's threads build with every compiler the program supports.
class JobThread final : public QThread {
public:
    explicit JobThread(std::function<void()> job) : job_(std::move(job)) {}

protected:
    void run() override { job_(); }

private:
    std::function<void()> job_;
};

// Converted and raw readings are written at once, each on its own thread and connection; progress is
// that of the slower one and is reported on the calling thread.
demo::ReadingEvents eventsOf(const DemoSiteOptions& options) {
    // Hours become rows as hours x 60 / kStepMinutes, with negative hours treated as 0; with
    // 10-minute steps, 6 hours gives 36 rows.
    return {options.stoppedArea,
            std::int64_t(std::max(options.stoppedHours, 0)) * 60 / demo::kStepMinutes,
            options.alarmChannels,
            options.alertChannels,
            options.gapArea,
            std::int64_t(std::max(options.gapHours, 0)) * 60 / demo::kStepMinutes,
            std::int64_t(std::max(options.gapEndHours, 0)) * 60 / demo::kStepMinutes};
}

void writeBothReadings(const QDir& dir, const demo::DemoClock& clock, const DemoSiteOptions& options) {
    std::atomic<std::int64_t> rawRows{0};
    std::atomic<bool> stop{false};
    std::exception_ptr rawFailure;
    // Captures locals by reference, which holds only because raw.wait() below runs before this
    // function returns on every path.
    JobThread raw([&] {
        try {
            demo::writeReadings(
                partPath(dir, QStringLiteral("ST_DataRaw")), clock, options.seed, demo::ReadingUnits::Raw,
                [&](std::int64_t rows) {
                    // Read by the converted writer's callback on the other thread, hence the
                    // atomic.
                    rawRows = rows;
                    return !stop.load();
                },
                eventsOf(options), options.creep);
        } catch (...) {
            rawFailure = std::current_exception();
            stop = true;
        }
        // Set to the full count after success or failure, so the min() below no longer holds the
        // converted progress back.
        rawRows = clock.rows();
    });
    raw.start();
    const auto converted = [&](std::int64_t rows) {
        // Progress counts the slower writer: converted at 8192 rows and raw at 4096 of 52560 gives
        // 100 x 4096 / 52560 = 7 percent.
        const std::int64_t done = std::min(rows, rawRows.load());
        const bool goOn =
            !stop.load() && (!options.progress || options.progress(int(100 * done / clock.rows())));
        // A false from progress sets stop, which the raw writer's callback sees after its next
        // batch and then stops too.
        stop = stop.load() || !goOn;
        return goOn;
    };
    std::exception_ptr convertedFailure;
    try {
        demo::writeReadings(partPath(dir, QStringLiteral("ST_Data")), clock, options.seed,
                            demo::ReadingUnits::Converted, converted, eventsOf(options), options.creep);
    } catch (...) {
        convertedFailure = std::current_exception();
        stop = true;
    }
    // After this wait, rawFailure, written on the raw thread, can be read here.
    raw.wait();
    // A raw failure stops the converted writer too; its own message is the one that explains.
    if (rawFailure || convertedFailure) {
        std::rethrow_exception(rawFailure ? rawFailure : convertedFailure);
    }
    // The last converted batch may report less than 100 while raw was behind, so 100 is sent once
    // both are done.
    if (options.progress) {
        options.progress(100);
    }
}

void writeSite(const DemoSiteOptions& options) {
    if (options.folder.isEmpty()) {
        throw std::invalid_argument("no output folder given");
    }
    if (options.days < 1) {
        throw std::invalid_argument("the number of days must be at least 1");
    }
    if (!QDir().mkpath(options.folder)) {
        throw std::runtime_error("cannot create folder " + options.folder.toStdString());
    }
    const QDir dir(options.folder);
    const demo::DemoClock clock(options.end, options.days);
    // Clears parts left by an interrupted run before writing new ones.
    removeParts(dir);
    try {
        demo::writeCatalogue(partPath(dir, QStringLiteral("Sensor_ID")));
        writeBothReadings(dir, clock, options);
        publish(dir);
    } catch (...) {
        removeParts(dir);
        throw;
    }
}

} // namespace

// Every std::exception becomes false plus its message, and error may be null when the caller does
// not want the message.
bool writeDemoSite(const DemoSiteOptions& options, QString* error) {
    try {
        writeSite(options);
        return true;
    } catch (const std::exception& e) {
        if (error) {
            *error = QString::fromUtf8(e.what());
        }
        return false;
    }
}

QStringList demoAreaIds() {
    QStringList ids;
    for (const demo::AreaInfo& area : demo::areas()) {
        ids << area.id;
    }
    return ids;
}

QStringList demoChannelCodes(const QString& areaId) {
    QStringList codes;
    for (const demo::SensorInfo& sensor : demo::sensorsOf(areaId)) {
        for (const demo::ChannelInfo& channel : sensor.channels) {
            codes << channel.code;
        }
    }
    return codes;
}

QDateTime demoFirstReading(const DemoSiteOptions& options) {
    // Days are raised to at least 1 so a clock can be built even for options that writeSite would
    // reject.
    const demo::DemoClock clock(options.end, std::max(options.days, 1));
    return demo::DemoClock::toDateTime(clock.minuteOf(0));
}
