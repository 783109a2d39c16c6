#include "data/ChartStatements.h"

#include "data/SqlDialect.h"

namespace Statements {

QString channelHistory(const SqlDialect& dialect, const QString& tableName, const QStringList& codes) {
    const QString date = dialect.quoteIdentifier(QStringLiteral("날짜"));
    QStringList parts{date};
    for (const QString& code : codes)
        parts << dialect.quoteIdentifier(code);
    // No ORDER BY: ordering a wide table through the index of 날짜 fetches every row through that index,
    // several times slower than the plain scan; the reader puts the rows in time order itself.
    return QStringLiteral("SELECT %1 FROM %2;")
        .arg(parts.join(QStringLiteral(", ")), dialect.quoteIdentifier(tableName));
}

} // namespace Statements
