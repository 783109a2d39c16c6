#pragma once

#include <array>
#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

// The three databases of a site, in the order the session keeps them.
enum class DbConnection { SensorId = 0, Data = 1, RawData = 2 };
inline constexpr int kDbConnectionCount = 3;

// The window thread's side: the connections a session holds, used only as templates for the workers'
// own connections. Implemented by the session; asked only on the window thread, when a task starts.
class ConnectionOriginals {
public:
    virtual ~ConnectionOriginals() = default;

    // The connection as the session holds it, not opened by this call. A template that is invalid or
    // closed means "not connected": a task asking for it fails instead of opening anything. Opened as
    // they are, the settings must land on the connection's own database (the connection string names it).
    virtual QSqlDatabase original(DbConnection which) const = 0;
    // Changes whenever any original is reconfigured (connect, disconnect, another site); workers then
    // drop the connections they cloned from the earlier settings.
    virtual quint64 epoch() const = 0;
};

// The settings of one original, copied on the window thread. Qt's cloneDatabase() reads the original's
// fields without a lock while the window thread may be changing them, so workers clone from this copy.
struct ConnectionTemplate {
    QString originalName;
    QString driverName;
    QString databaseName;
    QString userName;
    QString password;
    QString hostName;
    QString connectOptions;
    int port = -1;
    QSql::NumericalPrecisionPolicy precisionPolicy = QSql::LowPrecisionDouble;
    // The session's per-statement query timeout (see data/StatementPreparation.h); 0 for none.
    int queryTimeoutSeconds = 0;
    bool available = false;
    quint64 epoch = 0;

    static ConnectionTemplate of(const QSqlDatabase& original, quint64 epoch);
    bool operator==(const ConnectionTemplate&) const = default;
};

// Clones the session's connections on whichever thread asks. A clone is opened on first use, reused by
// later tasks on the same thread while the templates stay the same, and removed when they change or when
// the thread ends.
//
// A window makes one on its own thread when it starts a task and gives it to the task, which asks it for
// its connections on the worker thread.
class WorkerConnections {
public:
    // Copies the templates; call on the window thread.
    explicit WorkerConnections(const ConnectionOriginals& originals);

    // An open connection owned by the calling thread, equivalent to the session's. Throws DatabaseError
    // when the session is not connected or the connection cannot be opened, and TaskCancelled when the
    // work of the calling thread was cancelled.
    QSqlDatabase connection(DbConnection which) const;

    // The busy timeout, in ms, that the calling thread's clone with this driver was opened with (SQLite);
    // Qt's default when the driver is not one of this thread's clones.
    static int busyTimeoutOf(const QSqlDriver* driver);

private:
    std::array<ConnectionTemplate, kDbConnectionCount> templates_;
};
