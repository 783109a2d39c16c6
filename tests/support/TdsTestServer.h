#pragma once

#include "data/SiteBackend.h"
#include "support/HostProcess.h"

#include <QString>
#include <QStringList>

// Our TDS test server (tests/support/tds/tdsserver.py) serving a site folder on a free loopback port, so
// tests run through QODBC and the FreeTDS driver as the program does against SQL Server.
// Tests call python() first and QSKIP when it is empty.
class TdsTestServer {
public:
    struct Options {
        QString user = QStringLiteral("geo");
        QString password = QStringLiteral("geo");
        // Korean_Wansung_CI_AS (code page 949) or SQL_Latin1_General_CP1_CI_AS (code page 1252).
        QString collation = QStringLiteral("Korean_Wansung_CI_AS");
        // SQL type of the text columns: "varchar" (in the collation's code page) or "nvarchar".
        QString textType = QStringLiteral("varchar");
    };

    explicit TdsTestServer(const QString& siteFolder, const Options& options);
    explicit TdsTestServer(const QString& siteFolder) : TdsTestServer(siteFolder, Options()) {}
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    // The python3 the server runs on ("python3" when the host launcher runs it), or empty when there is
    // none.
    static QString python();

    // Whether the server came up; error() says why not.
    bool isRunning() const { return port_ > 0; }
    QString error() const { return error_; }
    int port() const { return port_; }
    const QString& siteFolder() const { return siteFolder_; }

    // Login settings of the program pointing at the server ("127.0.0.1,<port>").
    LoginSettings login() const;
    // The program's own connection string for login(), with extra attributes (e.g. "Database={x};").
    QString connectionString(const QString& extra = QString()) const;

    // Faults, in effect for the next requests.
    void setLatency(int milliseconds);
    // Requests whose SQL matches wait this long; a negative time waits until the client cancels.
    void stallMatching(const QString& regex, double seconds);
    // The link is cut after this many rows of a result whose SQL matches (only the first such result
    // when `once`).
    void dropAfterRows(const QString& regex, int rows, bool once = false);
    // New connections are taken and never answered, not even their pre-login.
    void muteLogins(bool mute);
    void refuseLogins(bool refuse);
    // The password the server accepts from now on (login() keeps the one the server started with).
    void setPassword(const QString& password);
    // Clears every fault and the request and login counts.
    void reset();
    // SQL batches and procedure calls answered so far.
    int requestCount();
    // Logins the server got so far, accepted or refused.
    int loginCount();

private:
    QString command(const QString& line);

    QString siteFolder_;
    Options options_;
    HostProcess process_;
    int port_ = 0;
    QString error_;
};
