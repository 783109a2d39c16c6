#pragma once

#include "data/StatementPreparation.h"

#include <functional>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <vector>

// A reading result held in columns: the reading times and one column of doubles per further field.
struct ReadingColumns {
    QStringList names;                       // every field of the result, the time column first
    std::vector<double> times;               // wall-clock milliseconds (see DateTimeText.h)
    std::vector<std::vector<double>> values; // values[c] belongs to names[c + 1]; empty readings are NaN

    size_t rowCount() const { return times.size(); }
};

// Runs a statement whose first column is the reading time and whose further columns are readings, and
// loads the result into columns without a QVariant or a general date parse per value. On the embedded
// site it reads through SQLite directly. Throws DatabaseError.
ReadingColumns readReadingColumns(const QSqlDatabase& db, const QString& statement,
                                  const QList<QueryParameter>& parameters = {});

// The names of a result's fields, in order.
QStringList fieldNamesOf(const QSqlRecord& record);
// A reading as a double: NaN when empty or not a number.
double readingValue(const QVariant& value);

// The rows of a query's current result set, read to its end (the caller checks lastError()).
ReadingColumns readCurrentResult(QSqlQuery& query);

// Only the field names of a statement's result (runs it; intended for statements that return no rows).
QStringList readFieldNames(const QSqlDatabase& db, const QString& statement);
