#pragma once

#include <QString>
#include <QStringList>

class SqlDialect;

namespace Statements {

// 날짜 and the given channel columns of every row of a reading table, in time order: the whole history
// of the chosen channels ("전체 보기") without fetching the other columns.
QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes);

} // namespace Statements
