#include "data/SiteBackend.h"

#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#ifdef Q_OS_WIN
#include "data/SqlServerDriver.h"
#include "platform/Win32Api.h"
#endif

namespace {

constexpr int kServerPort = 1564;
const QString kInstanceName = QStringLiteral("MERVEL_STATION");
// Seconds a login may take before an unreachable server counts as a failed connect.
constexpr int kLoginTimeoutSeconds = 8;

// "host" or "host,port", the way SQL Server addresses are written; without a port the site's own.
struct ServerEndpoint {
    QString host;
    int port = kServerPort;
};

ServerEndpoint serverEndpoint(const QString& address) {
    const qsizetype comma = address.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = address.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return {address.left(comma).trimmed(), port};
    }
    return {address, kServerPort};
}

QString errorText(const QSqlError& error) {
    return error.text().trimmed();
}

class SqlServerBackend final : public SiteBackend {
public:
    const SqlDialect& dialect() const override { return dialect_; }
    QString driverName() const override { return QStringLiteral("QODBC"); }

    bool open(QSqlDatabase& db, const LoginSettings& login, QString* error) const override {
        db.close();
        db.setDatabaseName(sqlServerConnectionString(login));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                 .arg(kLoginTimeoutSeconds));
        if (db.open())
            return true;
        *error = errorText(db.lastError());
        return false;
    }

    bool databaseNames(const QSqlDatabase& db, QStringList* names, QString* error) const override {
        try {
            forEachRow(
                db, Statements::databaseList, {},
                [names](const QSqlQuery& query) {
                    const int nameField = query.record().indexOf(QStringLiteral("name"));
                    *names << query.value(nameField < 0 ? 0 : nameField).toString().trimmed();
                },
                Statements::databaseList);
        } catch (const DatabaseError& failure) {
            *error = failure.text;
            return false;
        }
        return true;
    }

    bool switchDatabase(QSqlDatabase& db, const QString& name, QString* error) const override {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("USE %1;").arg(dialect_.quoteIdentifier(name))))
            return true;
        *error = errorText(query.lastError());
        return false;
    }

private:
    SqlServerDialect dialect_;
};

// A folder holding one "<database>.sqlite" file per database; login name and password are not checked.
class EmbeddedSiteBackend final : public SiteBackend {
public:
    explicit EmbeddedSiteBackend(QString folder) : folder_(std::move(folder)) {}

    const SqlDialect& dialect() const override { return dialect_; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    bool open(QSqlDatabase& db, const LoginSettings&, QString* error) const override {
        db.close();
        if (!QFileInfo(folder_).isDir()) {
            *error = QStringLiteral("site folder not found");
            return false;
        }
        // Until a database is chosen the connection works on an empty one, as a server login would.
        db.setConnectOptions();
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open())
            return true;
        *error = errorText(db.lastError());
        return false;
    }

    bool databaseNames(const QSqlDatabase&, QStringList* names, QString*) const override {
        const QFileInfoList files =
            QDir(folder_).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
            *names << file.completeBaseName();
        return true;
    }

    bool switchDatabase(QSqlDatabase& db, const QString& name, QString* error) const override {
        db.close();
        db.setDatabaseName(QDir(folder_).filePath(name + QStringLiteral(".sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            return true;
        *error = errorText(db.lastError());
        return false;
    }

private:
    QString folder_;
    SqliteDialect dialect_;
};

} // namespace

std::unique_ptr<SiteBackend> siteBackendFor(const QString& serverAddress) {
    if (!serverAddress.trimmed().isEmpty() && QFileInfo(serverAddress).isDir())
        return std::make_unique<EmbeddedSiteBackend>(QFileInfo(serverAddress).absoluteFilePath());
    return std::make_unique<SqlServerBackend>();
}

QString odbcQuoted(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString sqlServerConnectionString(const LoginSettings& login) {
    const ServerEndpoint endpoint = serverEndpoint(login.serverAddress);
#ifdef Q_OS_WIN
    std::vector<std::string> installed;
    for (const std::wstring& name : win32::installedOdbcDrivers())
        installed.push_back(QString::fromStdWString(name).toStdString());
    const SqlServerDriver chosen = chooseSqlServerDriver(installed);
    const QString driver = QString::fromStdString(chosen.name);
    const QString server =
        QStringLiteral("tcp:%1\\%2,%3").arg(endpoint.host, kInstanceName).arg(endpoint.port);
    const QString extra = QString::fromStdString(chosen.attributes);
#else
    // FreeTDS reaches the instance by its port; the instance name is passed along for the server's logs.
    const QString driver = QStringLiteral("FreeTDS");
    const QString server = endpoint.host;
    const QString extra = QStringLiteral("Port=%1;TDS_Version=7.3;ClientCharset=UTF-8;").arg(endpoint.port);
#endif
    return QStringLiteral("Driver=%1;Server=%2;%3UID=%4;PWD=%5;")
        .arg(odbcQuoted(driver), odbcQuoted(server), extra, odbcQuoted(login.user),
             odbcQuoted(login.password));
}
