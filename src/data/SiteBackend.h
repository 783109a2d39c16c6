#pragma once

#include <memory>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqlDialect;

// What the login dialog gathers: server address (or the embedded site's folder), login name, password.
struct LoginSettings {
    QString serverAddress;
    QString user;
    QString password;
};

// One kind of site: how its connections open, list the databases and switch to one of them.
class SiteBackend {
public:
    virtual ~SiteBackend() = default;

    virtual const SqlDialect& dialect() const = 0;
    // The Qt SQL driver the connections of this site use.
    virtual QString driverName() const = 0;
    // Opens the connection with the login; returns false and a reason on failure.
    virtual bool open(QSqlDatabase& db, const LoginSettings& login, QString* error) const = 0;
    // Names of the site's databases, in the order the server lists them.
    virtual bool databaseNames(const QSqlDatabase& db, QStringList* names, QString* error) const = 0;
    // Makes an open connection work on the named database.
    virtual bool switchDatabase(QSqlDatabase& db, const QString& name, QString* error) const = 0;
};

// The embedded site when the address names an existing folder, otherwise SQL Server.
std::unique_ptr<SiteBackend> siteBackendFor(const QString& serverAddress);

// An ODBC attribute value in braces with '}' doubled, so no value can add attributes of its own.
QString odbcQuoted(const QString& value);
// The ODBC connection string of the SQL Server site: instance MERVEL_STATION at the address's port, written
// "host,port", or port 1564 when the address has none.
QString sqlServerConnectionString(const LoginSettings& login);
