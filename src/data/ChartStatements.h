#pragma once

#include <QString>
#include <QStringList>

class SqlDialect;

namespace Statements {

// 날짜 and the given channel columns of every row of a reading table, in storage order: the whole history
// of the chosen channels ("전체 보기") without fetching the other columns. Rows come back in no
// particular order (normally the order written, which is time order); callers sort them.
QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes);

} // namespace Statements
