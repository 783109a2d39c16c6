/*
 * Test helper that keeps a site's readings unreadable until released. When tests go through SQL
 * Server, it asks the window's test server to stall statements matching a table. Otherwise it
 * opens its own SQLite connection to ST_Data.sqlite and takes an exclusive transaction. write()
 * runs statements inside that held transaction, or through a temporary connection when no
 * transaction is held. release() commits and drops the connection, or resets the server, and the
 * destructor calls it.
 */
#include "support/HeldReads.h"

#include "support/TdsTestServer.h"
#include "support/TestSite.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString readingsFile(const QString& siteFolder) {
    return QDir(siteFolder).filePath(QStringLiteral("ST_Data.sqlite"));
}

// A failed statement aborts the whole test run through qFatal, printing the statement and the
// driver error.
void run(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement))
        qFatal("test statement failed: %s\n%s", qPrintable(statement), qPrintable(query.lastError().text()));
}

} // namespace

HeldReads::HeldReads(TestMainWindow& window, const QString& siteFolder, const QString& table,
                     double serverSeconds)
    : server_(TestMainWindow::throughSqlServer() ? window.server() : nullptr), siteFolder_(siteFolder) {
    if (TestMainWindow::throughSqlServer()) {
        if (!server_)
            qFatal("reads held through SQL Server before the window connected to it");
        server_->stallMatching(table, serverSeconds);
        return;
    }
    // Connection names are global to the process, so the counter keeps each holder distinct; the
    // second instance uses "held-reads-2".
    static int count = 0;
    holder_ = QStringLiteral("held-reads-%1").arg(++count);
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder_);
    holder.setDatabaseName(readingsFile(siteFolder));
    if (!holder.open())
        qFatal("cannot open the site: %s", qPrintable(holder.lastError().text()));
    QSqlQuery lock(holder);
    // The exclusive lock lasts until release() commits, so other connections to the file cannot
    // read meanwhile.
    run(lock, QStringLiteral("BEGIN EXCLUSIVE"));
}

HeldReads::~HeldReads() {
    release();
}

void HeldReads::write(const QStringList& statements) {
    if (!holder_.isEmpty()) {
        QSqlQuery query(QSqlDatabase::database(holder_, false));
        for (const QString& statement : statements)
            run(query, statement);
        return;
    }
    const QString name = QStringLiteral("held-reads-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(readingsFile(siteFolder_));
        if (!db.open())
            qFatal("cannot open the site: %s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString& statement : statements)
            run(query, statement);
    }
    QSqlDatabase::removeDatabase(name);
}

void HeldReads::release() {
    if (server_) {
        server_->reset();
        return;
    }
    if (holder_.isEmpty())
        return;
    {
        QSqlDatabase holder = QSqlDatabase::database(holder_, false);
        QSqlQuery(holder).exec(QStringLiteral("COMMIT"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(holder_);
    // Clearing the name makes a later release(), such as the destructor's, return early.
    holder_.clear();
}
