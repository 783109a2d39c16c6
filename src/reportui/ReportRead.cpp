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
        if (code && field.size() == 8 && QString(code->area) == letter)
            codes << field;
    }
    return codes;
}

QList<Statements::ChannelColumn> titled(const QStringList& codes) {
    QList<Statements::ChannelColumn> columns;
    for (const QString& code : codes)
        columns.append({code, code});
    return columns;
}

} // namespace

ReportReadPlan planReportRead(const SiteCatalogue& catalogue, const SqlDialect& dialect,
                              const LevelSettings& levels, const ReportPeriod& period, double nowMs,
                              const QStringList& letters, const BaseDateOf& baseDateOf) {
    ReportReadPlan plan;
    plan.period = period;
    plan.nowMs = nowMs;
    plan.levels = levels;
    for (const AreaRow& area : catalogue.areasInIdOrder()) {
        if (letters.contains(area.id))
            plan.areas.push_back({area.id, area.name, baseDateOf ? baseDateOf(area.id) : QString()});
    }
    for (const SensorTypeRow& type : catalogue.sensorTypes()) {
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
    plan.dialect = dialect.copy();
    return plan;
}

ReportInput readReport(const QSqlDatabase& db, const ReportReadPlan& plan, TaskControl* task, int* requests) {
    ReportInput input;
    input.period = plan.period;
    input.nowMs = plan.nowMs;
    input.freshness = plan.levels.freshness;
    int statements = 0;
    auto checkCancel = [task] {
        if (task)
            task->throwIfCancelled();
    };
    QStringList tables;
    for (const ReportReadPlan::Area& area : plan.areas)
        tables << areaTableName(area.letter);
    const QList<QStringList> fields = ReadingQueries::tableFieldsOfAll(db, *plan.dialect, tables);
    ++statements;
    const qint64 total = qint64(plan.areas.size());
    for (std::size_t a = 0; a < plan.areas.size(); ++a) {
        checkCancel();
        const ReportReadPlan::Area& plannedArea = plan.areas[a];
        if (task) {
            task->setPhase(QStringLiteral("데이터 읽는 중 %1/%2").arg(a + 1).arg(total));
            task->setProgress(qint64(a), total);
        }
        ReportArea area;
        area.letter = plannedArea.letter;
        area.name = plannedArea.name;
        const QStringList codes = channelsOf(fields.value(qsizetype(a)), area.letter);
        QStringList typeNames;
        QStringList inclinometerCodes;
        std::vector<std::size_t> inclinometerColumns;
        for (const QString& code : codes) {
            ReportChannel channel;
            channel.code = code;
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
                inclinometerColumns.push_back(area.channels.size());
            }
            area.channels.push_back(channel);
        }
        area.typeNames = typeNames.join(QStringLiteral(", "));
        if (codes.isEmpty()) {
            input.areas.push_back(std::move(area));
            continue;
        }
        const QString table = areaTableName(area.letter);
        // The statement includes its end; a reading at the next midnight belongs to the next day and is
        // left out by the report's own arithmetic.
        const auto [start, end] = wallClockDays(plan.period.first, plan.period.last);
        area.readings =
            readReadingColumns(db, Statements::channelPeriod(*plan.dialect, table, codes),
                               {{QStringLiteral(":STDate"), plan.dialect->dateTimeParameter(start)},
                                {QStringLiteral(":EDDate"), plan.dialect->dateTimeParameter(end)}});
        ++statements;
        if (!inclinometerCodes.isEmpty()) {
            checkCancel();
            // Without a stored base date the profiles window takes the oldest reading, and so does this.
            const QDateTime baseDate = plannedArea.baseDate.isEmpty()
                                           ? QDateTime(QDate(1900, 1, 1), QTime(0, 0))
                                           : parseDateTimeText(plannedArea.baseDate);
            if (baseDate.isValid()) {
                const std::vector<double> base = ReadingQueries::firstRowReadings(
                    db, Statements::baseReadings(*plan.dialect, table, titled(inclinometerCodes)),
                    {{QStringLiteral(":BaseDate"), plan.dialect->dateTimeParameter(baseDate)}},
                    int(inclinometerCodes.size()));
                ++statements;
                for (std::size_t k = 0; k < inclinometerColumns.size() && k < base.size(); ++k)
                    area.channels[inclinometerColumns[k]].offset = std::isnan(base[k]) ? 0.0 : base[k];
            }
        }
        input.areas.push_back(std::move(area));
    }
    if (task)
        task->setProgress(total, total);
    if (requests)
        *requests = statements;
    return input;
}
