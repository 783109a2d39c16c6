/*
 * Starts the Python TDS test server script as a HostProcess, reads the port it listens on, then
 * steers it with one-line commands on its stdin, each answered by one line on its stdout. A failed
 * construction records why in error_ and returns early, leaving port_ unset. command() gives an
 * empty string when the server is not running or does not answer in time, and the setters ignore
 * its answer. The destructor ends the server by closing its input and kills it only if it has not
 * ended within three seconds.
 */
#include "support/TdsTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int kStartMilliseconds = 15000;
constexpr int kAnswerMilliseconds = 10000;

QString serverScript() {
    return QDir(qEnvironmentVariable("GEO_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/support/tds/tdsserver.py"));
}

} // namespace

QString TdsTestServer::python() {
    // Through the launcher the host resolves python3 itself; locally the full path is looked up
    // here, empty when none is found.
    if (HostProcess::throughLauncher())
        return QStringLiteral("python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

TdsTestServer::TdsTestServer(const QString& siteFolder, const Options& options)
    : siteFolder_(siteFolder), options_(options) {
    const QString interpreter = python();
    if (interpreter.isEmpty()) {
        error_ = QStringLiteral("python3 not found");
        return;
    }
    if (!QFileInfo::exists(serverScript())) {
        error_ = QStringLiteral("server script not found (GEO_SOURCE_DIR unset?): ") + serverScript();
        return;
    }
    // The server's log goes to the test's own stderr, where ctest shows it when a test fails.
    process_.setForwardErrors(true);
    // Paths go through hostPath so a server run by the launcher finds them; port 0 lets the server
    // choose and report its port.
    QStringList arguments{HostProcess::hostPath(serverScript()),
                          QStringLiteral("--site"),
                          HostProcess::hostPath(siteFolder),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--stdin-control")};
    arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    arguments << QStringLiteral("--collation") << options.collation;
    arguments << QStringLiteral("--text-type") << options.textType;
    // GEO_TDS_VERBOSE=1 shows every request the server gets.
    if (qEnvironmentVariableIsSet("GEO_TDS_VERBOSE"))
        arguments << QStringLiteral("--verbose");
    if (!process_.start(interpreter, arguments, kStartMilliseconds)) {
        error_ = QStringLiteral("server did not start: ") + process_.errorString();
        return;
    }
    // First line "PORT <n>", second "CONTROL <n>" (the control port is for tools; tests use stdin).
    for (int line = 0; line < 2; ++line) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kStartMilliseconds)) {
                error_ = QStringLiteral("server gave no port");
                return;
            }
        }
        const QString text = QString::fromUtf8(process_.readLine()).trimmed();
        if (text.startsWith(QStringLiteral("PORT ")))
            port_ = text.mid(5).toInt();
    }
    // A missing, zero or unreadable PORT line leaves port_ at 0 or below and sets the error.
    if (port_ <= 0)
        error_ = QStringLiteral("server gave no port");
}

TdsTestServer::~TdsTestServer() {
    if (!process_.isRunning())
        return;
    // The end of its input ends the server; kill it if that does not happen soon.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

LoginSettings TdsTestServer::login() const {
    LoginSettings settings;
    settings.serverAddress = QStringLiteral("127.0.0.1,%1").arg(port_);
    settings.user = options_.user;
    settings.password = options_.password;
    return settings;
}

QString TdsTestServer::connectionString(const QString& extra) const {
    return sqlServerConnectionString(login()) + extra;
}

// Commands go one at a time, each waiting for its answer line, so an answer is never taken for the
// next command's.
QString TdsTestServer::command(const QString& line) {
    if (!isRunning())
        return QString();
    if (!process_.write(line.toUtf8() + '\n', kAnswerMilliseconds))
        return QString();
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kAnswerMilliseconds))
            return QString();
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

void TdsTestServer::setLatency(int milliseconds) {
    command(QStringLiteral("latency %1").arg(milliseconds));
}

void TdsTestServer::stallMatching(const QString& regex, double seconds) {
    // With the readings pattern and -1 the line is "stall Area_[A-G] -1".
    command(QStringLiteral("stall %1 %2").arg(regex).arg(seconds));
}

void TdsTestServer::dropAfterRows(const QString& regex, int rows, bool once) {
    // For example "drop Area_[A-G] 0 once", or without " once" when once is false.
    command(
        QStringLiteral("drop %1 %2%3").arg(regex).arg(rows).arg(once ? QStringLiteral(" once") : QString()));
}

void TdsTestServer::muteLogins(bool mute) {
    command(mute ? QStringLiteral("mute on") : QStringLiteral("mute off"));
}

void TdsTestServer::refuseLogins(bool refuse) {
    command(refuse ? QStringLiteral("refuse on") : QStringLiteral("refuse off"));
}

void TdsTestServer::setPassword(const QString& password) {
    command(QStringLiteral("password ") + password);
}

void TdsTestServer::reset() {
    command(QStringLiteral("reset"));
}

int TdsTestServer::loginCount() {
    const QString answer = command(QStringLiteral("logins"));
    // -1 when there was no answer or the answer had another form.
    return answer.startsWith(QStringLiteral("LOGINS ")) ? answer.mid(7).toInt() : -1;
}

int TdsTestServer::requestCount() {
    const QString answer = command(QStringLiteral("count"));
    return answer.startsWith(QStringLiteral("COUNT ")) ? answer.mid(6).toInt() : -1;
}
