#include "data/ChartStatements.h"

#include "data/SqlDialect.h"

namespace Statements {

QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes) {
    const QString date = dialect.quoteIdentifier(QStringLiteral("날짜"));
    QStringList parts{date};
    for (const QString& code : codes)
        parts << dialect.quoteIdentifier(code);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3;")
        .arg(parts.join(QStringLiteral(", ")), dialect.quoteIdentifier(tableName), date);
}

} // namespace Statements
