#include "client/ServerSession.h"

#include "data/SqlDialect.h"

#include <QAtomicInt>

namespace {

const QString kConnectedText = QStringLiteral("Connected.");
const QString kDisconnectedText = QStringLiteral("DisConnected.");
const QString kSystemDatabaseMessage =
    QStringLiteral("시스템 데이터 베이스에 연결 할 수 없습니다.. 연결 설정을 확인 바랍니다.");

struct DatabaseLine {
    const char16_t* name;
    ServerSession::Connection connection;
    const char16_t* missingMessage;
};

const DatabaseLine kDatabaseLines[] = {
    {u"Sensor_ID", ServerSession::SensorID, u"센서 정보에 연결할 수 없습니다. 연결 설정을 확인 바랍니다."},
    {u"ST_Data", ServerSession::Data, u"데이터 베이스에 연결 할 수 없습니다. 연결 설정을 확인 바랍니다."},
    {u"ST_DataRaw", ServerSession::RawData,
     u"Raw 데이터 베이스에 연결 할 수 없습니다. 연결 설정을 확인 바랍니다."},
};

const char* const kConnectionNames[] = {"SensorIDConnection", "DBConnection", "RawDBConnection"};

QAtomicInt sessionCounter;

} // namespace

ServerSession::ServerSession(QObject* parent) : QObject(parent), backend_(siteBackendFor(QString())) {
    const int id = sessionCounter.fetchAndAddRelaxed(1);
    for (int i = 0; i < 3; ++i)
        names_[i] = QStringLiteral("%1#%2").arg(QLatin1String(kConnectionNames[i])).arg(id);
}

ServerSession::~ServerSession() {
    catalogue_.reset(); // it holds a handle of the catalogue connection
    for (const QString& name : names_) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QSqlDatabase ServerSession::prepareConnection(Connection which) {
    const QString& name = names_[which];
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase existing = QSqlDatabase::database(name, false);
        if (existing.driverName() == backend_->driverName())
            return existing;
        existing.close();
        existing = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(backend_->driverName(), name);
}

void ServerSession::connectServer(const LoginSettings& login,
                                  const std::function<void(const QString&)>& notify) {
    backend_ = siteBackendFor(login.serverAddress);
    catalogue_.reset();
    ++epoch_;
    // A login the driver cannot carry is refused with its own reason, before any traffic.
    const QString problem = backend_->loginProblem(login);
    bool ok = problem.isEmpty();
    QString error;
    // One login without a database lists the site's databases; each connection then logs on once, to its
    // own database.
    if (ok) {
        QSqlDatabase db = prepareConnection(SensorID);
        ok = backend_->open(db, login, &error);
    }
    if (ok) {
        emit stateTextChanged(kConnectedText);
        connected_ = true;
        QStringList databases;
        ok = backend_->databaseNames(connection(SensorID), &databases, &error);
        for (const DatabaseLine& line : kDatabaseLines) {
            if (!ok)
                break;
            const QString wanted = QString::fromUtf16(line.name);
            const bool listed = std::any_of(databases.cbegin(), databases.cend(),
                                            [&](const QString& found) { return found.startsWith(wanted); });
            // The database goes with the login, so that a reconnect lands in it too; a connection whose
            // database is missing logs on without one.
            LoginSettings onDatabase = login;
            if (listed)
                onDatabase.database = wanted;
            else
                notify(QString::fromUtf16(line.missingMessage));
            QSqlDatabase db = prepareConnection(line.connection);
            ok = backend_->open(db, onDatabase, &error);
        }
    }
    if (ok) {
        loggedIn_ = true;
        return;
    }
    notify(problem.isEmpty() ? kSystemDatabaseMessage : problem);
    emit stateTextChanged(kDisconnectedText);
    loggedIn_ = false;
    connected_ = false;
}

void ServerSession::disconnectServer() {
    catalogue_.reset();
    ++epoch_;
    for (int i = 0; i < 3; ++i) {
        if (QSqlDatabase::contains(names_[i]))
            QSqlDatabase::database(names_[i], false).close();
    }
    connected_ = false;
    emit stateTextChanged(kDisconnectedText);
}

QSqlDatabase ServerSession::connection(Connection which) const {
    if (!QSqlDatabase::contains(names_[which]))
        return {};
    return QSqlDatabase::database(names_[which], false);
}

bool ServerSession::isOpen(Connection which) const {
    return connection(which).isOpen();
}

const SiteCatalogue& ServerSession::catalogue() {
    if (!catalogue_)
        catalogue_ = std::make_unique<SiteCatalogue>(connection(SensorID));
    return *catalogue_;
}

void ServerSession::adoptCatalogue(const SiteCatalogue::Tables& read, quint64 readAtEpoch) {
    if (readAtEpoch != epoch_)
        return;
    if (!catalogue_)
        catalogue_ = std::make_unique<SiteCatalogue>(connection(SensorID));
    catalogue_->adopt(read);
}

const SqlDialect& ServerSession::dialect() const {
    return backend_->dialect();
}
