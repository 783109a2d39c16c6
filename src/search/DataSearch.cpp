/*
 * Splits a search in two: plan copies from the catalogue what the search needs, and run works only
 * from that plan and the connection it is given. run lists the area table's fields, chooses
 * channels from them and reads the chosen columns over the period; with a task it checks for
 * cancellation before each step and after the read.
 */
#include "search/DataSearch.h"
#include "core/DateTimeText.h"

#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"
#include "work/TaskControl.h"

#include <optional>
#include <QDateTime>

namespace {

// An unknown area name throws instead of yielding a table name.
QString tableOfArea(const SiteCatalogue& catalogue, const QString& areaName) {
    const std::optional<AreaRow> area = catalogue.areaByName(areaName);
    if (!area)
        throw DatabaseError(QStringLiteral("지역을 찾을 수 없습니다: %1").arg(areaName));
    return areaTableName(area->id);
}

TypeChoice typeChoiceOf(const SiteCatalogue& catalogue, const SearchRequest& request) {
    // A type name that the catalogue does not know stands for type number 0, as "All" does.
    const std::optional<SensorTypeRow> type = catalogue.sensorTypeByName(request.typeName);
    return TypeChoice{request.allTypes, type ? type->id : 0};
}

// With a task, a cancelled one throws here before the phase text changes.
void enterStep(TaskControl* task, const QString& phase) {
    if (!task)
        return;
    task->throwIfCancelled();
    task->setPhase(phase);
}

} // namespace

SearchPlan DataSearch::plan(const SiteCatalogue& catalogue, const SearchRequest& request,
                            const SqlDialect& dialect) {
    SearchPlan plan;
    plan.table = tableOfArea(catalogue, request.areaName);
    plan.choice = typeChoiceOf(catalogue, request);
    plan.catalogue = catalogue.channels();
    plan.start = request.start;
    plan.end = request.end;
    plan.dialect = dialect.copy();
    return plan;
}

SearchResult DataSearch::run(const SearchPlan& plan, const QSqlDatabase& readings, TaskControl* task) {
    const SqlDialect& dialect = *plan.dialect;
    enterStep(task, QStringLiteral("필드 목록 읽는 중"));
    const QStringList fields = ReadingQueries::tableFields(readings, dialect, plan.table);
    const ChannelSelection selection = chooseChannels(fields, plan.catalogue, plan.choice);
    // A field whose type or channel digit is not a number fails the whole search.
    if (!selection.error.isEmpty())
        throw DatabaseError(selection.error);
    SearchResult result;
    // With no matching channels no statement runs and the outcome stays NoChannels.
    if (selection.channels.isEmpty())
        return result;

    enterStep(task, QStringLiteral("데이터 읽는 중"));
    // The period's days become the statement's :STDate and :ENDate bounds, each in the dialect's
    // parameter form.
    const auto [from, to] = wallClockDays(plan.start, plan.end);
    const QString statement = Statements::searchReadings(dialect, plan.table, selection.channels);
    const QList<QueryParameter> parameters{{QStringLiteral(":STDate"), dialect.dateTimeParameter(from)},
                                           {QStringLiteral(":ENDate"), dialect.dateTimeParameter(to)}};
    result.readings = readReadingColumns(readings, statement, parameters);
    if (task)
        task->throwIfCancelled();
    result.channels = selection.channels;
    // Found is set only after the read and the last cancellation check.
    result.outcome = SearchResult::Outcome::Found;
    return result;
}
