/*
 * Runs statements on a connection and joins several into one batch. The query timeout is kept as a
 * dynamic property on the connection's driver object, set by setQueryTimeout. prepareStatement
 * reads it back and applies it to each new ODBC statement handle. runStatement either runs a plain
 * exec, when the FreeTDS driver has no values to bind, or prepares, binds and runs. batchOf
 * renames each statement's placeholders with its index so that equal names do not clash. The scan
 * skips quoted text, so colons inside strings or identifiers stay as they are.
 */
#include "data/StatementPreparation.h"

#include "data/SiteBackend.h"

#include <algorithm>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {
// An unset property converts to 0, which both readers below treat as no limit.
const char* const kTimeoutProperty = "geoQueryTimeoutSeconds";
}

void setQueryTimeout(const QSqlDatabase& db, int seconds) {
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kTimeoutProperty, seconds);
}

int queryTimeout(const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    return driver ? driver->property(kTimeoutProperty).toInt() : 0;
}

bool prepareStatement(QSqlQuery& query, const QString& statement) {
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    const QSqlDriver* driver = query.driver();
    const int seconds = driver ? driver->property(kTimeoutProperty).toInt() : 0;
    // The raw ODBC call is made only on Qt's QODBC driver, whose result handle wraps an SQLHANDLE;
    // a timeout of 0 leaves the driver's default.
    if (seconds > 0 && qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0 && query.result()) {
        // QODBC makes a new statement handle on every prepare, so the limit is set after it.
        const QVariant handle = query.result()->handle();
        // The handle is used only when the result has a non-null handle.
        if (handle.isValid() && handle.data())
            SQLSetStmtAttr(*static_cast<SQLHANDLE const*>(handle.constData()), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
    }
    return true;
}

bool runStatement(QSqlQuery& query, const QSqlDatabase& db, const QString& statement,
                  const QList<QueryParameter>& values) {
    // FreeTDS takes the query timeout from the connection string, so a statement without values needs no
    // handle of its own before it runs (a prepared one would cost a request more).
    if (values.isEmpty() && chosenSqlServerDriver().freeTds) {
        query.setForwardOnly(true);
        return query.exec(statement);
    }
    if (!prepareStatement(query, db, statement))
        return false;
    bindParameters(query, values);
    return query.exec();
}

void bindParameters(QSqlQuery& query, const QList<QueryParameter>& values) {
    // Both "STDate" and ":STDate" bind to ":STDate".
    for (const QueryParameter& value : values)
        query.bindValue(value.name.startsWith(QLatin1Char(':')) ? value.name : QLatin1Char(':') + value.name,
                        value.value);
}

namespace {

// What Qt takes for a placeholder's name.
bool isNameCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The statement with each placeholder named in `names` (without its colon) followed by `suffix`.
QString withSuffixedPlaceholders(const QString& statement, const QStringList& names, const QString& suffix) {
    QString renamed;
    renamed.reserve(statement.size() + 8 * names.size());
    qsizetype i = 0;
    while (i < statement.size()) {
        const QChar c = statement.at(i);
        // A bracket closes with ']', while a quote closes with itself.
        const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // Up to the closing quote; a doubled closing quote stands for itself and the text goes on.
            qsizetype end = i + 1;
            while (end < statement.size()) {
                if (statement.at(end) == closing) {
                    // In 'it''s', the doubled quote is skipped and the literal continues to the
                    // final quote.
                    if (end + 1 < statement.size() && statement.at(end + 1) == closing) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // For an unterminated quote, end stops at the text's size; min keeps the slice in
            // range and copies the rest as it is.
            end = std::min(end + 1, statement.size());
            renamed += QStringView(statement).sliced(i, end - i);
            i = end;
            continue;
        }
        // A colon not followed by a name character, as in "::" or ": ", falls through and is
        // copied one character at a time.
        if (c == QLatin1Char(':') && i + 1 < statement.size() && isNameCharacter(statement.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < statement.size() && isNameCharacter(statement.at(end)))
                ++end;
            const QStringView name = QStringView(statement).sliced(i + 1, end - i - 1);
            renamed += QStringView(statement).sliced(i, end - i);
            // Matching is on the whole name. With names {"STDate"} and suffix "_2", ":STDate"
            // becomes ":STDate_2", while ":STDateX" is left unchanged.
            if (names.contains(name))
                renamed += suffix;
            i = end;
            continue;
        }
        renamed += c;
        ++i;
    }
    return renamed;
}

} // namespace

BoundStatement batchOf(const QList<BoundStatement>& statements) {
    BoundStatement batch;
    QStringList texts;
    for (qsizetype s = 0; s < statements.size(); ++s) {
        // The first statement gets "_0", the second "_1", and so on.
        const QString suffix = QLatin1Char('_') + QString::number(s);
        QStringList names;
        for (const QueryParameter& value : statements[s].values) {
            const QString name = value.name.startsWith(QLatin1Char(':')) ? value.name.mid(1) : value.name;
            names << name;
            // The stored names carry no colon; bindParameters adds it when the batch is bound.
            batch.values.append({name + suffix, value.value});
        }
        texts << withSuffixedPlaceholders(statements[s].text, names, suffix);
    }
    // The join adds only a newline, so the statements stay apart only through each text's own
    // terminator.
    batch.text = texts.join(QLatin1Char('\n'));
    return batch;
}
