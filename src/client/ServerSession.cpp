#include "client/ServerSession.h"

#include "client/ServerMessages.h"
#include "data/SqlDialect.h"
#include "work/TaskControl.h"
#include "work/TaskRunner.h"

#include <memory>
#include <QAtomicInt>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QThread>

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

const QString kCatalogueUnderWay = QStringLiteral("센서 정보를 읽는 중입니다. 잠시 후 다시 시도해 주십시오.");

struct SiteListing {
    bool ok = false;
    QStringList databases;
    QString error;
};

// The login that lists the site's databases, made on a thread and a connection of its own: it is the
// first to meet a server that takes the connection and never answers, which then holds that thread until
// the login timeout while the window thread goes on drawing and running its timers. The user's input
// waits meanwhile, so nothing starts another login or uses the session half made.
SiteListing listDatabasesAside(const SiteBackend& backend, const LoginSettings& login) {
    static QAtomicInt listings;
    const QString name = QStringLiteral("site-listing#%1").arg(listings.fetchAndAddRelaxed(1));
    SiteListing listing;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name);
            listing.ok = backend.open(db, login, &listing.error) &&
                         backend.databaseNames(db, &listing.databases, &listing.error);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    QEventLoop waiting;
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    thread->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return listing;
}

} // namespace

ServerSession::ServerSession(QObject* parent)
    : QObject(parent), backend_(siteBackendFor(QString())),
      catalogue_(
          std::make_shared<const SiteCatalogue>(DatabaseError(ServerMessages::kSystemDatabaseNotConnected))),
      catalogueRunner_(new TaskRunner(QStringLiteral("센서 정보 읽기"), this)) {
    // Whatever ended the read, the windows waiting for it go on: a failed read leaves a catalogue that
    // answers with its error.
    connect(catalogueRunner_, &TaskRunner::failed, this, [this](const TaskError& error) {
        catalogue_ = std::make_shared<const SiteCatalogue>(DatabaseError(error.text));
        emit catalogueRead();
    });
    const int id = sessionCounter.fetchAndAddRelaxed(1);
    for (int i = 0; i < 3; ++i)
        names_[i] = QStringLiteral("%1#%2").arg(QLatin1String(kConnectionNames[i])).arg(id);
}

ServerSession::~ServerSession() {
    catalogueRunner_->cancel();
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
    forgetCatalogue();
    ++epoch_;
    // A login the driver cannot carry is refused with its own reason, before any traffic.
    const QString problem = backend_->loginProblem(login);
    bool ok = problem.isEmpty();
    QString error;
    // One login without a database lists the site's databases; each connection then logs on once, to its
    // own database.
    QStringList databases;
    if (ok) {
        // The listing belongs to the login: it may take no longer than the login may.
        LoginSettings listingLogin = login;
        listingLogin.queryTimeoutSeconds = login.loginTimeoutSeconds;
        SiteListing listing = listDatabasesAside(*backend_, listingLogin);
        ok = listing.ok;
        error = std::move(listing.error);
        databases = std::move(listing.databases);
    }
    if (ok) {
        emit stateTextChanged(kConnectedText);
        connected_ = true;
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
        startCatalogueRead();
        return;
    }
    // A server that did not answer in time is told as such; any other failure has the fixed text.
    const QString timedOut = loginTimeoutMessage(login.loginTimeoutSeconds);
    notify(!problem.isEmpty() ? problem : error == timedOut ? timedOut : kSystemDatabaseMessage);
    emit stateTextChanged(kDisconnectedText);
    loggedIn_ = false;
    connected_ = false;
}

void ServerSession::disconnectServer() {
    forgetCatalogue();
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

void ServerSession::startCatalogueRead() {
    catalogue_ = std::make_shared<const SiteCatalogue>(DatabaseError(kCatalogueUnderWay));
    // On the worker's own connection: a catalogue table the server is slow to give holds up no window.
    catalogueRunner_->run(
        [connections = WorkerConnections(*this)](TaskControl&) {
            return SiteCatalogue::read(connections.connection(DbConnection::SensorId));
        },
        [this](std::shared_ptr<const SiteCatalogue> read) {
            catalogue_ = std::move(read);
            emit catalogueRead();
        });
}

void ServerSession::forgetCatalogue() {
    const bool wasReading = catalogueRunner_->isBusy();
    catalogueRunner_->cancel();
    catalogue_ =
        std::make_shared<const SiteCatalogue>(DatabaseError(ServerMessages::kSystemDatabaseNotConnected));
    if (wasReading)
        emit catalogueRead();
}

bool ServerSession::catalogueReading() const {
    return catalogueRunner_->isBusy();
}

void ServerSession::whenCatalogueRead(QObject* receiver, std::function<void()> then) {
    if (!catalogueReading()) {
        then();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(this, &ServerSession::catalogueRead, receiver, [connection, then = std::move(then)] {
            QObject::disconnect(*connection);
            then();
        });
}

const SqlDialect& ServerSession::dialect() const {
    return backend_->dialect();
}
