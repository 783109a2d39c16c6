#include "support/TdsTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

constexpr int kStartMilliseconds = 15000;
constexpr int kAnswerMilliseconds = 10000;

QString serverScript() {
    return QDir(qEnvironmentVariable("GEO_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/support/tds/tdsserver.py"));
}

// Under Wine the server runs on the Linux side (GEO_TDS_PYTHON names the Linux python3) and is given the
// Linux name of the site folder, which Wine translates.
QString linuxPath(const QString& path) {
#ifdef Q_OS_WIN
    using UnixFileName = char*(WINAPI*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        if (char* name = unixFileName(wide.c_str())) {
            const QString result = QString::fromUtf8(name);
            HeapFree(GetProcessHeap(), 0, name);
            return result;
        }
    }
#endif
    return path;
}

} // namespace

QString TdsTestServer::python() {
    const QString linuxPython = qEnvironmentVariable("GEO_TDS_PYTHON");
    if (!linuxPython.isEmpty())
        return linuxPython;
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
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{linuxPath(serverScript()), QStringLiteral("--site"),
                          linuxPath(siteFolder),     QStringLiteral("--port"),
                          QStringLiteral("0"),       QStringLiteral("--stdin-control")};
    arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    arguments << QStringLiteral("--collation") << options.collation;
    arguments << QStringLiteral("--text-type") << options.textType;
    // GEO_TDS_VERBOSE=1 shows every request the server gets.
    if (qEnvironmentVariableIsSet("GEO_TDS_VERBOSE"))
        arguments << QStringLiteral("--verbose");
    process_.start(interpreter, arguments);
    if (!process_.waitForStarted(kStartMilliseconds)) {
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
    if (port_ <= 0)
        error_ = QStringLiteral("server gave no port");
}

TdsTestServer::~TdsTestServer() {
    if (process_.state() == QProcess::NotRunning)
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

QString TdsTestServer::command(const QString& line) {
    if (!isRunning())
        return QString();
    process_.write(line.toUtf8() + '\n');
    process_.waitForBytesWritten(kAnswerMilliseconds);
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
    command(QStringLiteral("stall %1 %2").arg(regex).arg(seconds));
}

void TdsTestServer::dropAfterRows(const QString& regex, int rows, bool once) {
    command(
        QStringLiteral("drop %1 %2%3").arg(regex).arg(rows).arg(once ? QStringLiteral(" once") : QString()));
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
    return answer.startsWith(QStringLiteral("LOGINS ")) ? answer.mid(7).toInt() : -1;
}

int TdsTestServer::requestCount() {
    const QString answer = command(QStringLiteral("count"));
    return answer.startsWith(QStringLiteral("COUNT ")) ? answer.mid(6).toInt() : -1;
}
