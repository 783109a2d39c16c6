#pragma once

#include "data/SqlServerDriver.h"

#include <memory>
#include <optional>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqlDialect;

// What the login dialog gathers: server address (or the embedded site's folder), login name, password.
struct LoginSettings {
    QString serverAddress{};
    QString user{};
    QString password{};
    // The database the connection works on, named at login so any reconnect lands there too; empty for
    // the login's default database.
    QString database{};
    // Seconds a statement may run before it is abandoned with an error (0: no limit).
    int queryTimeoutSeconds = 30;
    // Seconds logging in may take, the listing of the databases included, before the server counts as
    // not answering: the login runs while the user waits for it.
    int loginTimeoutSeconds = 10;
};

// What the user is told when the server did not answer the login within its time.
QString loginTimeoutMessage(int seconds);

// One kind of site: how its connections open, list the databases and switch to one of them.
class SiteBackend {
public:
    virtual ~SiteBackend() = default;

    virtual const SqlDialect& dialect() const = 0;
    // The Qt SQL driver the connections of this site use.
    virtual QString driverName() const = 0;
    // Opens the connection with the login, on the login's database; returns false and a reason on failure.
    virtual bool open(QSqlDatabase& db, const LoginSettings& login, QString* error) const = 0;
    // Why the login cannot be sent as it is (a fixed Korean text), or empty.
    virtual QString loginProblem(const LoginSettings&) const { return {}; }
    // Names of the site's databases, in the order the server lists them.
    virtual bool databaseNames(const QSqlDatabase& db, QStringList* names, QString* error) const = 0;
};

// The embedded site when the address names an existing folder, otherwise SQL Server.
std::unique_ptr<SiteBackend> siteBackendFor(const QString& serverAddress);

// What QODBC is given to reach the SQL Server site: the connection string without the credentials, which
// travel as user name and password (QODBC appends them as UID and PWD).
struct SqlServerConnectionParts {
    QString connectionString;
    QString userName;
    QString password;
};

// The SQL Server driver this machine connects through: on Windows the best one installed, looked up in
// the registry once per run; elsewhere FreeTDS.
const SqlServerDriver& chosenSqlServerDriver();

// An ODBC attribute value in braces, so that no value can add attributes of its own. Microsoft's drivers
// undo a doubled '}'; FreeTDS (the driver on Linux, and on Windows where no driver of Microsoft's is
// installed) does not, and ends a braced value only at a '}' followed by ';', so there a value is braced as
// it is. Empty when the driver cannot carry the value (FreeTDS: one that holds "};").
std::optional<QString> odbcBraced(const QString& value);
// Why a login cannot go to the server unchanged, in Korean; empty when it can. No value may make QODBC
// read the string as a file DSN (any ".dsn" in it) or end its braces early.
QString sqlServerLoginProblem(const LoginSettings& login);
// The parts for a login (see sqlServerLoginProblem first): instance MERVEL_STATION at the address's port,
// written "host,port", or port 1564 when the address has none; the login's database if it names one.
SqlServerConnectionParts sqlServerConnectionParts(const LoginSettings& login);
// The whole connection string as QODBC sends it, credentials included (for tests and tools).
QString sqlServerConnectionString(const LoginSettings& login);
