#pragma once

#include "data/StatementPreparation.h"

#include <cstddef>
#include <QList>
#include <QString>

// The raw limit of a reading statement on the embedded site: a plain sqlite3 loop that prepares the
// statement, binds its named parameters as text, and steps every row, keeping each value as a double in
// its column and touching each time text (its length) without an allocation per row. Median of
// `repeats` runs in milliseconds; rows receives the row count.
double rawSqliteRead(const QString& databaseFile, const QString& statement,
                     const QList<QueryParameter>& parameters, int repeats, std::size_t* rows = nullptr);
