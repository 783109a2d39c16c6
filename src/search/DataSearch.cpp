#include "search/DataSearch.h"

#include "data/AreaLetters.h"
#include "data/DatabaseError.h"
#include "data/ReadingQueries.h"
#include "data/SqlDialect.h"
#include "work/RunningStatement.h"

#include <optional>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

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

void enterStep(TaskControl* task, const QString& phase) {
    if (!task)
        return;
    task->throwIfCancelled();
    task->setPhase(phase);
}

bool isEmbedded(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QSQLITE");
}

// On a server a statement runs through a query that the task can cancel while it executes and fetches.
class CancellableStatement {
public:
    CancellableStatement(TaskControl& task, const QSqlDatabase& db, const QString& statement,
                         const QList<QueryParameter>& parameters = {})
        : query_(db), running_(task, query_) {
        if (!db.isOpen())
            throw DatabaseError(QStringLiteral("데이터 베이스에 연결되어 있지 않습니다."));
        query_.setForwardOnly(true);
        running_.prepare(statement);
        for (const QueryParameter& parameter : parameters)
            query_.bindValue(parameter.name, parameter.value);
        running_.exec();
    }
    QSqlQuery& query() { return query_; }

private:
    QSqlQuery query_;
    RunningStatement running_;
};

QStringList fieldsOf(TaskControl* task, const QSqlDatabase& db, const SqlDialect& dialect,
                     const QString& table) {
    if (!task || isEmbedded(db))
        return ReadingQueries::tableFields(db, dialect, table);
    CancellableStatement statement(*task, db, Statements::readingFields(dialect, table));
    QStringList names;
    const QSqlRecord record = statement.query().record();
    for (int c = 0; c < record.count(); ++c)
        names << record.fieldName(c);
    return names;
}

ReadingColumns readingsOf(TaskControl* task, const QSqlDatabase& db, const QString& statementText,
                          const QList<QueryParameter>& parameters) {
    if (!task || isEmbedded(db))
        return readReadingColumns(db, statementText, parameters);
    CancellableStatement statement(*task, db, statementText, parameters);
    ReadingColumns columns = readCurrentResult(statement.query());
    task->throwIfCancelled();
    if (statement.query().lastError().isValid())
        throw DatabaseError(statement.query().lastError().text().trimmed());
    return columns;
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
    const QStringList fields = fieldsOf(task, readings, dialect, plan.table);
    const ChannelSelection selection = chooseChannels(fields, plan.catalogue, plan.choice);
    if (!selection.error.isEmpty())
        throw DatabaseError(selection.error);
    SearchResult result;
    if (selection.channels.isEmpty())
        return result;

    enterStep(task, QStringLiteral("데이터 읽는 중"));
    const QDateTime from(plan.start, QTime(0, 0));
    const QDateTime to(plan.end.addDays(1), QTime(0, 0));
    const QString statement = Statements::searchReadings(dialect, plan.table, selection.channels);
    const QList<QueryParameter> parameters{{QStringLiteral(":STDate"), dialect.dateTimeParameter(from)},
                                           {QStringLiteral(":ENDate"), dialect.dateTimeParameter(to)}};
    result.readings = readingsOf(task, readings, statement, parameters);
    if (task)
        task->throwIfCancelled();
    result.channels = selection.channels;
    result.outcome = SearchResult::Outcome::Found;
    return result;
}
