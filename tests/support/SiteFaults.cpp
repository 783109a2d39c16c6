/*
 * Puts the faults of SiteFault in place for a test: the server faults are commands to the window's
 * TDS test server, the others act on the site's ST_Data.sqlite by renaming tables, rewriting
 * bytes, moving the file or holding a transaction open through a named Qt SQL connection. The
 * constructor first checks the fault belongs to this run's back end, and any step that fails ends
 * the test program. Only Locked leaves state behind: its connection name stays in lockHolder_
 * until the destructor rolls back and removes that connection.
 */
#include "support/SiteFaults.h"

#include "support/TdsTestServer.h"
#include "support/TestSite.h"

#include <functional>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

namespace {

// The reading tables' statements, in either dialect's quoting.
const QString kReadingTables = QStringLiteral("Area_[A-G]");

QString readingsFile(const QString& siteFolder) {
    return QDir(siteFolder).filePath(QStringLiteral("ST_Data.sqlite"));
}

// Runs statements on the readings file through a connection of the test's own named `name`, which stays
// open afterwards (so that a lock it took is held).
void onReadingsFile(const QString& siteFolder, const QString& name,
                    const std::function<void(QSqlQuery&)>& work) {
    {
        // The inner braces let these local handles go before a caller closes or removes the
        // connection by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(readingsFile(siteFolder));
        if (!db.open())
            qFatal("cannot open the readings file: %s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        work(query);
    }
}

void run(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement))
        qFatal("test statement failed: %s\n%s", qPrintable(statement), qPrintable(query.lastError().text()));
}

void renameAreaTables(const QString& siteFolder) {
    const QString name = QStringLiteral("fault-renamer");
    onReadingsFile(siteFolder, name, [](QSqlQuery& query) {
        // The backslash escape keeps the underscore literal in LIKE, so only names starting with
        // Area_ match.
        run(query,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Area\\_%' "
                           "ESCAPE '\\'"));
        // Names are collected first because the same query object then runs each ALTER and would
        // drop the result set.
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString();
        for (const QString& table : tables)
            run(query, QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"Gone_%2\"").arg(table, table.mid(5)));
    });
    // The connection is closed and removed only after onReadingsFile's handles are gone.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// Keeps the header page and fills the rest with junk; the header's change counter moves on, so a
// connection that still holds pages of the file reads them again.
void damagePagesBehindHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open the readings file to damage it");
    const QByteArray header = file.read(100);
    // In the SQLite header the page size is the big-endian 16-bit field at offset 16, where the
    // value 1 stands for 65536.
    const quint16 sizeField = qFromBigEndian<quint16>(header.constData() + 16);
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    if (file.size() <= pageSize)
        qFatal("the readings file has no pages to damage");
    // Offset 24 holds the file change counter; raising it by one makes an open connection drop its
    // cached pages.
    const quint32 counter = qFromBigEndian<quint32>(header.constData() + 24) + 1;
    uchar counterBytes[4];
    qToBigEndian(counter, counterBytes);
    const QByteArray junk(file.size() - pageSize, '\x5a');
    if (!file.seek(24) || file.write(reinterpret_cast<const char*>(counterBytes), 4) != 4 ||
        !file.seek(pageSize) || file.write(junk) != junk.size())
        qFatal("cannot damage the readings file");
}

void overwriteWithJunk(const QString& path) {
    QFile file(path);
    // The size is taken before opening; ReadWrite does not truncate, so every byte is overwritten
    // and the length is kept.
    const QByteArray junk(file.size(), 'x');
    if (!file.open(QIODevice::ReadWrite) || file.write(junk) != junk.size())
        qFatal("cannot overwrite the readings file");
}

} // namespace

bool faultHappensOnThisBackEnd(SiteFault fault) {
    const bool server = TestMainWindow::throughSqlServer();
    switch (fault) {
    case SiteFault::Timeout:
    case SiteFault::LostLink:
        return server;
    case SiteFault::MissingTable:
        return true;
    case SiteFault::NotADatabase:
    case SiteFault::Malformed:
    case SiteFault::Locked:
    case SiteFault::CannotOpen:
        return !server;
    }
    return false;
}

SiteFaultInPlace::SiteFaultInPlace(TestMainWindow& window, const QString& siteFolder, SiteFault fault) {
    if (!faultHappensOnThisBackEnd(fault))
        qFatal("the fault cannot happen on this back end");
    TdsTestServer* server = window.server();
    // A run through SQL Server without the window's server ends here, before the server calls
    // below.
    if (TestMainWindow::throughSqlServer() && !server)
        qFatal("a server fault before the window logged on to its server");
    switch (fault) {
    case SiteFault::Timeout:
        // A negative time asks the server for no limit of its own, so the window's query timeout
        // is what gives up.
        server->stallMatching(kReadingTables, -1);
        return;
    case SiteFault::LostLink:
        // Logins are refused first, so a reconnect after the dropped link also fails.
        server->refuseLogins(true);
        server->dropAfterRows(kReadingTables, 0);
        return;
    case SiteFault::MissingTable:
        renameAreaTables(siteFolder);
        return;
    case SiteFault::NotADatabase:
        overwriteWithJunk(readingsFile(siteFolder));
        return;
    case SiteFault::Malformed:
        damagePagesBehindHeader(readingsFile(siteFolder));
        return;
    case SiteFault::Locked: {
        // The counter gives each lock its own connection name within the test program:
        // fault-lock-1, then fault-lock-2.
        static int count = 0;
        lockHolder_ = QStringLiteral("fault-lock-%1").arg(++count);
        onReadingsFile(siteFolder, lockHolder_,
                       [](QSqlQuery& query) { run(query, QStringLiteral("BEGIN EXCLUSIVE")); });
        return;
    }
    case SiteFault::CannotOpen:
        if (!QFile::rename(readingsFile(siteFolder), readingsFile(siteFolder) + QStringLiteral(".gone")))
            qFatal("cannot move the readings file away");
        return;
    }
}

SiteFaultInPlace::~SiteFaultInPlace() {
    if (lockHolder_.isEmpty())
        return;
    {
        // false looks the connection up without opening it again.
        QSqlDatabase holder = QSqlDatabase::database(lockHolder_, false);
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(lockHolder_);
}
