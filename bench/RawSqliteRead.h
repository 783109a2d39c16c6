#pragma once

#include "data/StatementPreparation.h"

#include <cstddef>
#include <QList>
#include <QString>

// The raw limit of a reading statement on the embedded site: a plain sqlite3 loop that prepares the
// statement, binds its named parameters as text, and steps every row, keeping each value as a double in
// its column and touching each time text (its length) without an allocation per row. Median of
// `repeats` runs in milliseconds; rows receives the row count.
// Steps every row of a prepared statement, touching the time text's length and each further value:
// the loop the raw baselines that keep nothing share. Returns the sum, which keeps the loop from being
// optimised away.
struct sqlite3_stmt;
double stepAndSum(sqlite3_stmt* statement);

double rawSqliteRead(const QString& databaseFile, const QString& statement,
                     const QList<QueryParameter>& parameters, int repeats, std::size_t* rows = nullptr);
