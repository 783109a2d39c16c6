/*
 * Builds the report's input in two steps. First, planReportRead copies the catalogue, level
 * settings and dialect into a plan. Then readReport runs that plan on a connection: it fetches the
 * field lists of every chosen area table, keeps the sensor-code columns, builds each area's
 * channel records and queues statements. Each area with channels gets a period statement, and an
 * inclinometer area with a usable base date also gets a base-reading statement. The queued
 * statements run together, and each result is routed by its index through a `reads` list kept
 * parallel to the statements.
 */
#include "reportui/ReportRead.h"

#include "core/DateTimeText.h"
#include "data/AreaLetters.h"
#include "data/ReadingQueries.h"
#include "data/SensorCode.h"
#include "data/SiteCatalogue.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"
#include "work/TaskControl.h"

#include <cmath>
#include <limits>
#include <QSet>

namespace {

// The channel columns of a reading table: a name of eight characters that parses as a sensor code of the
// table's area.
QStringList channelsOf(const QStringList& fields, const QString& letter) {
    QStringList codes;
    for (const QString& field : fields) {
        const auto code = SensorCode::parse(field);
        // A field is kept only if it is exactly eight characters long, parses as a sensor code and
        // carries this table's area letter.
        if (code && field.size() == 8 && QString(code->area) == letter)
            codes << field;
    }
    return codes;
}

} // namespace

ReportReadPlan planReportRead(const SiteCatalogue& catalogue, const SqlDialect& dialect,
                              const LevelSettings& levels, const ReportPeriod& period, double nowMs,
                              const QStringList& letters, const BaseDateOf& baseDateOf) {
    ReportReadPlan plan;
    plan.period = period;
    plan.nowMs = nowMs;
    plan.levels = levels;
    // Areas come out in the catalogue's id order, whatever the order of `letters`. Letters that
    // are not in the catalogue are dropped, and without a baseDateOf every base date is empty.
    for (const AreaRow& area : catalogue.areasInIdOrder()) {
        if (letters.contains(area.id))
            plan.areas.push_back({area.id, area.name, baseDateOf ? baseDateOf(area.id) : QString()});
    }
    for (const SensorTypeRow& type : catalogue.sensorTypes()) {
        // If a type id repeats, its first row wins. The same holds for channel codes below.
        if (!plan.typeNames.contains(type.id)) {
            plan.typeNames.insert(type.id, type.type);
            plan.typeUnits.insert(type.id, type.unit);
            plan.typeLimits.insert(type.id, type.limit);
        }
    }
    for (const ChannelInfoRow& channel : catalogue.channels()) {
        if (!plan.channelNames.contains(channel.code))
            plan.channelNames.insert(channel.code, channel.name);
    }
    // The plan holds its own copy, so the task does not share the session's dialect object.
    plan.dialect = dialect.copy();
    return plan;
}

ReportInput readReport(const QSqlDatabase& db, const ReportReadPlan& plan, TaskControl* task, int* requests) {
    ReportInput input;
    input.period = plan.period;
    input.nowMs = plan.nowMs;
    input.freshness = plan.levels.freshness;
    auto checkCancel = [task] {
        if (task)
            task->throwIfCancelled();
    };
    QStringList tables;
    for (const ReportReadPlan::Area& area : plan.areas)
        tables << areaTableName(area.letter);
    const QList<QStringList> fields = ReadingQueries::tableFieldsOfAll(db, *plan.dialect, tables);
    // This counts the one request that fetched the field lists.
    int sent = 1;
    // The statement includes its end; a reading at the next midnight belongs to the next day and is left
    // out by the report's own arithmetic.
    const auto [start, end] = wallClockDays(plan.period.first, plan.period.last);
    // What each statement reads: an area's readings of the period, or its inclinometers' base reading.
    struct Read {
        std::size_t area;
        std::vector<std::size_t> baseColumns; // empty for the period's readings
    };
    QList<BoundStatement> statements;
    std::vector<Read> reads;
    for (std::size_t a = 0; a < plan.areas.size(); ++a) {
        const ReportReadPlan::Area& plannedArea = plan.areas[a];
        ReportArea area;
        area.letter = plannedArea.letter;
        area.name = plannedArea.name;
        // If fewer field lists come back than there are tables, value() yields an empty list, and
        // that area gets no channels.
        const QStringList codes = channelsOf(fields.value(qsizetype(a)), area.letter);
        QStringList typeNames;
        QStringList inclinometerCodes;
        std::vector<std::size_t> inclinometerColumns;
        for (const QString& code : codes) {
            ReportChannel channel;
            channel.code = code;
            // A channel without a catalogue name shows its code. A code with no sensor type gets
            // type 0, and a type with no Limit passes NaN to the level lookup.
            channel.name = plan.channelNames.value(code, code);
            channel.type = sensorTypeOf(code).value_or(0);
            channel.levels = plan.levels.levels.levelsOf(
                code, channel.type,
                plan.typeLimits.value(channel.type, std::numeric_limits<double>::quiet_NaN()));
            const QString typeName = plan.typeNames.value(channel.type);
            channel.typeName = typeName;
            channel.unit = plan.typeUnits.value(channel.type);
            if (!typeName.isEmpty() && !typeNames.contains(typeName))
                typeNames << typeName;
            if (channel.type == SensorType::Inclinometer) {
                inclinometerCodes << code;
                // This is recorded before the push_back, so it is the channel's index in
                // area.channels.
                inclinometerColumns.push_back(area.channels.size());
            }
            area.channels.push_back(channel);
        }
        area.typeNames = typeNames.join(QStringLiteral(", "));
        // The area is kept even when it has no channels, so input.areas[a] stays aligned with
        // plan.areas[a], which Read::area relies on.
        input.areas.push_back(std::move(area));
        if (codes.isEmpty())
            continue;
        const QString table = areaTableName(plannedArea.letter);
        statements.append({Statements::channelPeriod(*plan.dialect, table, codes),
                           {{QStringLiteral(":STDate"), plan.dialect->dateTimeParameter(start)},
                            {QStringLiteral(":EDDate"), plan.dialect->dateTimeParameter(end)}}});
        // Every statement appended gets exactly one Read, so index i in the callback selects the
        // Read for that statement.
        reads.push_back({a, {}});
        // Without a stored base date the profiles window takes the oldest reading, and so does this.
        const QDateTime baseDate = plannedArea.baseDate.isEmpty() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0))
                                                                  : parseDateTimeText(plannedArea.baseDate);
        // A base date that does not parse yields an invalid QDateTime. In that case no base
        // statement is queued, and no offset is set from a base reading.
        if (!inclinometerCodes.isEmpty() && baseDate.isValid()) {
            statements.append({plan.dialect->firstRowFromStatement(table, inclinometerCodes),
                               {{QStringLiteral(":BaseDate"), plan.dialect->dateTimeParameter(baseDate)}}});
            reads.push_back({a, inclinometerColumns});
        }
    }
    checkCancel();
    const qint64 total = qint64(statements.size());
    if (task) {
        task->setPhase(QStringLiteral("데이터 읽는 중"));
        task->setProgress(0, total);
    }
    const bool batched =
        ReadingQueries::readingColumnsOfAll(db, statements, [&](int i, ReadingColumns&& result) {
            checkCancel();
            const Read& read = reads[std::size_t(i)];
            ReportArea& area = input.areas[read.area];
            if (read.baseColumns.empty()) {
                area.readings = std::move(result);
            } else {
                // Result column k belongs to the k-th inclinometer code. The loop stops at the
                // shorter of the two lists, and an empty column or a NaN first value gives offset
                // 0.
                for (std::size_t k = 0; k < read.baseColumns.size() && k < result.values.size(); ++k) {
                    const double base = result.values[k].empty() ? 0.0 : result.values[k].front();
                    area.channels[read.baseColumns[k]].offset = std::isnan(base) ? 0.0 : base;
                }
            }
            if (task)
                task->setProgress(i + 1, total);
        });
    // For example, three statements sent one by one give 1 + 3 = 4 requests, while a batch gives 1
    // + 1 = 2.
    sent += batched ? 1 : int(statements.size());
    if (requests)
        *requests = sent;
    return input;
}
