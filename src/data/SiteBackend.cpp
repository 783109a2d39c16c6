/*
 * Implements the two kinds of site behind SiteBackend: a SQL Server reached through QODBC and a
 * folder of SQLite files opened with QSQLITE. siteBackendFor chooses between them by whether the
 * address is an existing folder. For SQL Server, sqlServerLoginProblem vets a login before
 * sqlServerConnectionParts turns it into a connection string. Both use serverEndpoint to split
 * host and port, and odbcBraced to wrap each value in braces. How odbcBraced braces a value
 * depends on the driver chosenSqlServerDriver picks once per run, so the check and the string
 * follow the same choice.
 */
#include "data/SiteBackend.h"

#include "data/DatabaseError.h"
#include "data/QueryRunner.h"
#include "data/SqlDialect.h"
#include "data/StatementPreparation.h"
#include "data/Statements.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/SqlServerDriver.h"
#ifdef Q_OS_WIN
#include "platform/Win32Api.h"
#endif

namespace {

// The port used when the address names none.
constexpr int kServerPort = 1564;
const QString kInstanceName = QStringLiteral("MERVEL_STATION");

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
    QString loginProblem(const LoginSettings& login) const override { return sqlServerLoginProblem(login); }

    // Closes first so that a connection already open is reopened with this login's settings. A
    // login that sqlServerLoginProblem rejects never reaches the driver.
    bool open(QSqlDatabase& db, const LoginSettings& login, QString* error) const override {
        db.close();
        if (const QString problem = sqlServerLoginProblem(login); !problem.isEmpty()) {
            *error = problem;
            return false;
        }
        const SqlServerConnectionParts parts = sqlServerConnectionParts(login);
        db.setDatabaseName(parts.connectionString);
        db.setUserName(parts.userName);
        db.setPassword(parts.password);
        // The login and the connection timeouts both use the login's seconds.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                 .arg(login.loginTimeoutSeconds));
        if (!db.open()) {
            // A server that took the connection and never answered the login is told as such.
            *error = DatabaseError::causeOf(db.lastError()) == DatabaseError::Cause::Timeout
                         ? loginTimeoutMessage(login.loginTimeoutSeconds)
                         : errorText(db.lastError());
            return false;
        }
        // Only after a successful open is the login's query timeout applied to the connection.
        setQueryTimeout(db, login.queryTimeoutSeconds);
        return true;
    }

    bool databaseNames(const QSqlDatabase& db, QStringList* names, QString* error) const override {
        // On a timeout the user sees the login-timeout message, with the connection's query
        // timeout as its seconds; any other failure shows the error's own text.
        try {
            *names = withReconnect(db, [&] {
                QStringList listed;
                forEachRow(
                    db, Statements::databaseList, {},
                    [&listed](const QSqlQuery& query) {
                        // A result without a column called "name" is read from its first column.
                        const int nameField = query.record().indexOf(QStringLiteral("name"));
                        listed << query.value(nameField < 0 ? 0 : nameField).toString().trimmed();
                    },
                    Statements::databaseList);
                return listed;
            });
        } catch (const DatabaseError& failure) {
            *error = failure.cause == DatabaseError::Cause::Timeout ? loginTimeoutMessage(queryTimeout(db))
                                                                    : failure.text;
            return false;
        }
        return true;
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

    // Any login name and password open the folder; only the database picks a file.
    bool open(QSqlDatabase& db, const LoginSettings& login, QString* error) const override {
        db.close();
        if (!QFileInfo(folder_).isDir()) {
            *error = QStringLiteral("site folder not found");
            return false;
        }
        // Without a database the connection works on an empty one, as a server login would.
        if (login.database.isEmpty()) {
            // Clears the read-only option that a previous open of this connection may have left;
            // the in-memory database starts empty on each open.
            db.setConnectOptions();
            db.setDatabaseName(QStringLiteral(":memory:"));
        } else {
            // Folder "/site" and database "Plant" open "/site/Plant.sqlite" read-only.
            db.setDatabaseName(QDir(folder_).filePath(login.database + QStringLiteral(".sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        if (db.open())
            return true;
        *error = errorText(db.lastError());
        return false;
    }

    bool databaseNames(const QSqlDatabase&, QStringList* names, QString*) const override {
        // Lists files ending in .sqlite, sorted by name. completeBaseName drops only the last
        // suffix, so "a.b.sqlite" is listed as "a.b". Names are appended to whatever names already
        // holds, and this never reports failure.
        const QFileInfoList files =
            QDir(folder_).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
            *names << file.completeBaseName();
        return true;
    }

private:
    QString folder_;
    SqliteDialect dialect_;
};

} // namespace

QString loginTimeoutMessage(int seconds) {
    return QStringLiteral("서버가 %1초 안에 응답하지 않아 로그인하지 못했습니다. 서버 주소와 네트워크를 "
                          "확인한 뒤 다시 시도해 주십시오.")
        .arg(seconds);
}

std::unique_ptr<SiteBackend> siteBackendFor(const QString& serverAddress) {
    // A blank or whitespace-only address always means SQL Server. A folder is kept as an absolute
    // path, so a later change of the current directory does not move it.
    if (!serverAddress.trimmed().isEmpty() && QFileInfo(serverAddress).isDir())
        return std::make_unique<EmbeddedSiteBackend>(QFileInfo(serverAddress).absoluteFilePath());
    return std::make_unique<SqlServerBackend>();
}

const SqlServerDriver& chosenSqlServerDriver() {
#ifdef Q_OS_WIN
    // Initialised once, on the first call. The installed driver names are converted from wide
    // strings before chooseSqlServerDriver compares them.
    static const SqlServerDriver chosen = [] {
        std::vector<std::string> installed;
        for (const std::wstring& name : win32::installedOdbcDrivers())
            installed.push_back(QString::fromStdWString(name).toStdString());
        return chooseSqlServerDriver(installed);
    }();
#else
    // Elsewhere the driver is FreeTDS by name, with no extra attributes and the FreeTDS bracing
    // rules.
    static const SqlServerDriver chosen{"FreeTDS", "", true};
#endif
    return chosen;
}

// "a}b" becomes "{a}}b}" for Microsoft's drivers and "{a}b}" for FreeTDS; with FreeTDS, "x};y"
// gives empty.
std::optional<QString> odbcBraced(const QString& value) {
    // Microsoft's drivers read "}}" inside braces as one '}'; FreeTDS does not undo it, so with FreeTDS a
    // value is braced as it is and one holding "};" cannot be carried.
    if (!chosenSqlServerDriver().freeTds) {
        QString escaped = value;
        escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + escaped + QLatin1Char('}');
    }
    if (value.contains(QStringLiteral("};")))
        return std::nullopt;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

// The checks run in order and the first failure's message is returned, so a login with several
// problems reports only the earliest one.
QString sqlServerLoginProblem(const LoginSettings& login) {
    const QString dsn = QStringLiteral(".dsn");
    if (login.serverAddress.contains(dsn, Qt::CaseInsensitive))
        return QStringLiteral("서버 주소에 \".dsn\"이 들어 있어 연결할 수 없습니다. 서버의 IP 주소로 입력해 "
                              "주십시오.");
    if (login.database.contains(dsn, Qt::CaseInsensitive))
        return QStringLiteral("데이터 베이스 이름에 \".dsn\"이 들어 있어 연결할 수 없습니다.");
    // Only an address with a comma is checked here. "host,0" or "host,abc" is rejected, because
    // serverEndpoint would otherwise keep such text as the host.
    if (const qsizetype comma = login.serverAddress.lastIndexOf(QLatin1Char(',')); comma >= 0) {
        bool ok = false;
        const int port = login.serverAddress.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return QStringLiteral(
                "서버 주소의 포트 번호가 올바르지 않습니다. 쉼표 뒤에 1부터 65535 사이의 포트 "
                "번호를 쓰거나(예: 192.168.0.10,1433) 쉼표 없이 입력해 주십시오.");
    }
    const ServerEndpoint endpoint = serverEndpoint(login.serverAddress);
    // odbcBraced is called only for its verdict. ",1433" leaves an empty host and is rejected as
    // well.
    if (!odbcBraced(endpoint.host) || endpoint.host.isEmpty())
        return QStringLiteral(
            "서버 주소에 쓸 수 없는 문자(\"};\")가 들어 있거나 주소가 비어 있습니다. 서버의 "
            "IP 주소나 이름을 확인해 주십시오.");
    if (!odbcBraced(login.user))
        return QStringLiteral("사용자 ID에 \"};\"가 들어 있어 서버에 보낼 수 없습니다. 사용자 ID를 확인해 "
                              "주십시오.");
    if (!odbcBraced(login.password))
        return QStringLiteral("비밀번호에 \"};\"가 들어 있어 서버에 보낼 수 없습니다. 서버 관리자에게 "
                              "비밀번호 변경을 요청해 주십시오.");
    return {};
}

SqlServerConnectionParts sqlServerConnectionParts(const LoginSettings& login) {
    const ServerEndpoint endpoint = serverEndpoint(login.serverAddress);
    const SqlServerDriver& chosen = chosenSqlServerDriver();
    const QString driver = QString::fromStdString(chosen.name);
    QString server;
    QString extra;
    if (chosen.freeTds) {
        // FreeTDS reaches the instance by its port: it announces its own default instance name, so the
        // instance is not named here.
        server = endpoint.host;
        extra = QStringLiteral("Port=%1;TDS_Version=7.3;ClientCharset=UTF-8;").arg(endpoint.port);
        // FreeTDS's query timeout: a statement that runs longer is cancelled and fails with "Timeout
        // expired".
        if (login.queryTimeoutSeconds > 0)
            extra += QStringLiteral("Timeout=%1;").arg(login.queryTimeoutSeconds);
    } else {
        server = QStringLiteral("tcp:%1\\%2,%3").arg(endpoint.host, kInstanceName).arg(endpoint.port);
        extra = QString::fromStdString(chosen.attributes);
    }
    // Left out for an empty database, so the login's default database applies.
    if (!login.database.isEmpty())
        extra += QStringLiteral("Database=%1;").arg(odbcBraced(login.database).value_or(QString()));
    // A value that odbcBraced cannot carry becomes nothing here; sqlServerLoginProblem is what
    // rejects such a login beforehand.
    QString text =
        QStringLiteral("Driver=%1;Server=%2;%3")
            .arg(odbcBraced(driver).value_or(QString()), odbcBraced(server).value_or(QString()), extra);
    // QODBC appends ";UID=...;PWD=..." itself; the string must not end in ';' before them.
    text.chop(1);
    // A braced value at the very end of the string is read with a stray character by FreeTDS: the
    // password, which QODBC puts last, keeps a ';' after it.
    return {text, odbcBraced(login.user).value_or(QString()),
            odbcBraced(login.password).value_or(QString()) + QLatin1Char(';')};
}

QString sqlServerConnectionString(const LoginSettings& login) {
    // Joins the parts the way QODBC does. The password already carries its trailing ';', so the
    // string ends in one.
    const SqlServerConnectionParts parts = sqlServerConnectionParts(login);
    return parts.connectionString + QStringLiteral(";UID=") + parts.userName + QStringLiteral(";PWD=") +
           parts.password;
}
