#pragma once

#include "data/SiteBackend.h"
#include "data/SiteCatalogue.h"
#include "data/WorkerConnections.h"

#include <array>
#include <functional>
#include <memory>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;
class TaskRunner;

// The three connections of the program (catalogue, converted readings, raw readings), how they are opened
// against a site and switched to their databases, and the Connected / LoggedIn flags.
class ServerSession : public QObject, public ConnectionOriginals {
    Q_OBJECT
public:
    enum Connection { SensorID = 0, Data = 1, RawData = 2 };

    explicit ServerSession(QObject* parent = nullptr);
    ~ServerSession() override;

    // Opens the three connections with the login and switches each to its database. Expected failures
    // are told through `notify` with their fixed text; the outcome is in connected() and loggedIn().
    void connectServer(const LoginSettings& login, const std::function<void(const QString&)>& notify);
    void disconnectServer();

    bool connected() const { return connected_; }
    bool loggedIn() const { return loggedIn_; }

    // A connection as it is: a closed one stays closed until the next connect (nothing reopens it
    // behind the user's back).
    QSqlDatabase connection(Connection which) const;
    QSqlDatabase dbConnection() const { return connection(Data); }
    QSqlDatabase rawDbConnection() const { return connection(RawData); }
    bool isOpen(Connection which) const;

    // The catalogue of the site: read in one request on a background task once the login succeeded, then
    // an immutable snapshot shared by every window and task until the next connect or disconnect. Until
    // it is in (catalogueReading()), and without a login, every question to it is answered with an error.
    const SiteCatalogue& catalogue() const { return *catalogue_; }
    bool catalogueReading() const;
    // Runs `then` once the catalogue read that is under way has ended (at once when none is).
    void whenCatalogueRead(QObject* receiver, std::function<void()> then);

    // The templates of the background workers' own connections (see ConnectionOriginals).
    QSqlDatabase original(DbConnection which) const override { return connection(Connection(int(which))); }
    quint64 epoch() const override { return epoch_; }

    // The dialect of the site last connected to (SQL Server before any connect).
    const SqlDialect& dialect() const;

signals:
    // "Connected." or "DisConnected.", for the status bar.
    void stateTextChanged(const QString& text);
    // A catalogue read ended: the snapshot is in, with whatever tables could be read.
    void catalogueRead();

private:
    QSqlDatabase prepareConnection(Connection which);
    void startCatalogueRead();
    void forgetCatalogue();

    std::unique_ptr<SiteBackend> backend_;
    std::shared_ptr<const SiteCatalogue> catalogue_;
    TaskRunner* catalogueRunner_ = nullptr;
    std::array<QString, 3> names_;
    bool connected_ = false;
    bool loggedIn_ = false;
    quint64 epoch_ = 0;
};
