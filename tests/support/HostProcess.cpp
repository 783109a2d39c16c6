/*
 * Runs a helper program either as a local QProcess or, when GEO_HOST_LAUNCHER is set, through a
 * TCP connection to a launcher, and gives both ways the same QProcess-like calls. Each public
 * method checks link_: once start() has made a Link, calls go to it, otherwise to process_. The
 * Link sends one JSON array line (program, then arguments), carries the program's input out as raw
 * bytes, and sorts the length-prefixed frames it receives into start, output, errors, exit and
 * refusal. Nothing reads in the background: output only arrives while a wait call pulls from the
 * socket, so callers wait before they read.
 */
#include "support/HostProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;
constexpr int kShutdownSend = SD_SEND;
void closeSocket(Socket socket) {
    closesocket(socket);
}
bool socketsReady() {
    // WSAStartup runs once per process, on the first open; its result is kept, so a failure makes
    // every later open() report that no launcher answers.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
// A launcher that went away must end the test's wait with an error, not the test with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutdownSend = SHUT_WR;
void closeSocket(Socket socket) {
    ::close(socket);
}
bool socketsReady() {
    return true;
}
#endif

// Whether the socket has something to read (or was closed) within the time left.
bool readable(Socket socket, const QDeadlineTimer& deadline) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    // The remaining time is split for select: 2500 ms gives 2 s and 500000 µs; a deadline already
    // passed gives 0, so select only polls.
    const qint64 left = qMax<qint64>(0, deadline.remainingTime());
    timeval wait{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
    // The first argument is one past the descriptor; a peer that closed also counts as readable,
    // and receive() then sees recv return 0.
    return select(static_cast<int>(socket) + 1, &set, nullptr, nullptr, &wait) > 0;
}

} // namespace

// One connection to the launcher: the request, then the program's input out and its output in, as the
// frames that host_launcher.py describes.
class HostProcess::Link {
public:
    ~Link() {
        if (socket_ != kNoSocket)
            closeSocket(socket_);
    }

    bool open(const QString& address, const QByteArray& request, int milliseconds, QString* error) {
        const int colon = address.lastIndexOf(QLatin1Char(':'));
        const QByteArray host = address.left(colon).toLatin1();
        const int port = address.mid(colon + 1).toInt();
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<unsigned short>(port));
        if (colon < 0 || port <= 0 || port > 65535 ||
            inet_pton(AF_INET, host.constData(), &peer.sin_addr) != 1) {
            *error = QStringLiteral("GEO_HOST_LAUNCHER is not <IPv4 address>:<port>: ") + address;
            return false;
        }
        // A connect that fails leaves socket_ set, so the destructor still closes it.
        if (!socketsReady() || (socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) == kNoSocket ||
            ::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
            *error = QStringLiteral("no launcher answers at ") + address;
            return false;
        }
        // The request is one newline-ended line, sent before any of the program's input.
        if (!send(request + '\n')) {
            *error = QStringLiteral("the launcher took no request");
            return false;
        }
        // Waits for the S frame; an R or X frame, the peer closing or the deadline passing ends
        // the wait without it.
        const QDeadlineTimer deadline(milliseconds);
        while (!started_ && !ended_ && receive(deadline)) {
        }
        if (!started_)
            *error = refusal_.isEmpty() ? QStringLiteral("the launcher did not start the program")
                                        : QStringLiteral("the launcher refused: ") + refusal_;
        return started_;
    }

    // send may take only part of the buffer, so this loops until every byte went; an error or a
    // zero return stops it with false.
    bool send(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const auto n =
                ::send(socket_, bytes.constData() + sent, static_cast<int>(bytes.size() - sent), kSendFlags);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Only the sending side shuts, so the launcher sees the end of input while frames can still
    // come back.
    void closeInput() { ::shutdown(socket_, kShutdownSend); }

    // A reset instead of a close: the launcher kills the program.
    void abort() {
        // Linger on with a zero timeout makes the close send a reset; ended_ and -1 then make
        // exitCode() report the program as not ending by itself.
        linger hard{1, 0};
        setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
        closeSocket(socket_);
        socket_ = kNoSocket;
        ended_ = true;
        exitCode_ = -1;
    }

    // Takes in what arrives before the deadline, up to one read; false when nothing came or the link ended.
    bool receive(const QDeadlineTimer& deadline) {
        if (ended_ || !readable(socket_, deadline))
            return false;
        // One recv of at most 64 KiB; a frame cut across reads waits in pending_ until the rest
        // arrives.
        char chunk[65536];
        const auto n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            // Gone without an exit frame: the launcher ended, so did the program.
            ended_ = true;
            return false;
        }
        pending_.append(chunk, n);
        takeFrames();
        return true;
    }

    bool started() const { return started_; }
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }

    QByteArray output;
    QByteArray errors;
    bool forwardErrors = false;

private:
    // A frame is a kind byte, a big-endian 32-bit length, then that many payload bytes:
    // 'O',0,0,0,3,'a','b','c' appends "abc" to output. An incomplete frame stays in pending_ for
    // the next receive.
    void takeFrames() {
        constexpr qsizetype header = 5;
        while (pending_.size() >= header) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(pending_.constData());
            const qsizetype length =
                (qsizetype(bytes[1]) << 24) | (bytes[2] << 16) | (bytes[3] << 8) | bytes[4];
            if (pending_.size() < header + length)
                return;
            const char kind = pending_.at(0);
            const QByteArray payload = pending_.mid(header, length);
            pending_.remove(0, header + length);
            switch (kind) {
            case 'S':
                started_ = true;
                break;
            case 'O':
                output += payload;
                break;
            case 'E':
                if (forwardErrors) {
                    std::fwrite(payload.constData(), 1, size_t(payload.size()), stderr);
                    std::fflush(stderr);
                } else {
                    errors += payload;
                }
                break;
            case 'X': {
                // The payload is the exit code as text; any negative code becomes -1, the value
                // exitCode() also gives for a program that did not end by itself.
                const int code = payload.toInt();
                exitCode_ = code < 0 ? -1 : code;
                ended_ = true;
                break;
            }
            case 'R':
                refusal_ = QString::fromUtf8(payload);
                ended_ = true;
                break;
            // Frames of any other kind are dropped.
            default:
                break;
            }
        }
    }

    Socket socket_ = kNoSocket;
    QByteArray pending_;
    QString refusal_;
    bool started_ = false;
    bool ended_ = false;
    int exitCode_ = -1;
};

HostProcess::HostProcess() = default;

// A program still running is killed and given up to three seconds to be seen ending.
HostProcess::~HostProcess() {
    if (isRunning()) {
        kill();
        waitForFinished(3000);
    }
}

bool HostProcess::throughLauncher() {
    return !qEnvironmentVariableIsEmpty("GEO_HOST_LAUNCHER");
}

QString HostProcess::hostPath(const QString& path) {
#ifdef Q_OS_WIN
    // Wine's own export; a real Windows has none, and there the host is this system.
    using UnixFileName = char*(WINAPI*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        if (char* name = unixFileName(wide.c_str())) {
            const QString result = QString::fromUtf8(name);
            // The name the export returns is copied, then freed on the process heap.
            HeapFree(GetProcessHeap(), 0, name);
            return result;
        }
    }
#endif
    // Outside Windows, or when the export is missing or gives no name, the path comes back
    // unchanged.
    return path;
}

std::optional<QByteArray> HostProcess::runToEnd(const QString& program, const QStringList& arguments,
                                                int milliseconds) {
    HostProcess process;
    // Input is closed right after start so a program reading stdin ends; the time limit applies to
    // starting and again to finishing, up to twice milliseconds in all.
    process.setForwardErrors(true);
    if (!process.start(program, arguments, milliseconds))
        return std::nullopt;
    process.closeWriteChannel();
    if (!process.waitForFinished(milliseconds) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool HostProcess::canRun(const QString& program) {
    return throughLauncher() || !QStandardPaths::findExecutable(program).isEmpty();
}

bool HostProcess::start(const QString& program, const QStringList& arguments, int milliseconds) {
    if (!throughLauncher()) {
        process_.setProcessChannelMode(forwardErrors_ ? QProcess::ForwardedErrorChannel
                                                      : QProcess::SeparateChannels);
        process_.start(program, arguments);
        return process_.waitForStarted(milliseconds);
    }
    // For pdfinfo on /tmp/a.pdf the request is ["pdfinfo","/tmp/a.pdf"].
    QJsonArray request{program};
    for (const QString& argument : arguments)
        request.append(argument);
    // A Link is made per start and kept even if open() fails, so from then on every call,
    // errorString() included, goes through it.
    link_ = std::make_unique<Link>();
    link_->forwardErrors = forwardErrors_;
    if (!link_->open(qEnvironmentVariable("GEO_HOST_LAUNCHER"),
                     QJsonDocument(request).toJson(QJsonDocument::Compact), milliseconds, &linkError_))
        return false;
    return true;
}

QString HostProcess::errorString() const {
    return link_ ? linkError_ : process_.errorString();
}

bool HostProcess::isRunning() const {
    if (link_)
        return link_->started() && !link_->ended();
    return process_.state() != QProcess::NotRunning;
}

bool HostProcess::write(const QByteArray& bytes, int milliseconds) {
    if (link_)
        return link_->started() && !link_->ended() && link_->send(bytes);
    // The result says whether QProcess took every byte; the wait only gives them time to be
    // written, its result is not used.
    const bool taken = process_.write(bytes) == bytes.size();
    process_.waitForBytesWritten(milliseconds);
    return taken;
}

void HostProcess::closeWriteChannel() {
    if (link_)
        link_->closeInput();
    else
        process_.closeWriteChannel();
}

bool HostProcess::canReadLine() const {
    return link_ ? link_->output.contains('\n') : process_.canReadLine();
}

QByteArray HostProcess::readLine() {
    if (!link_)
        return process_.readLine();
    const qsizetype end = link_->output.indexOf('\n');
    // A line runs up to and including the first newline; with none buffered, all output is
    // returned, and either way it leaves the buffer.
    const QByteArray line = end < 0 ? link_->output : link_->output.left(end + 1);
    link_->output.remove(0, line.size());
    return line;
}

QByteArray HostProcess::readAllStandardOutput() {
    if (!link_)
        return process_.readAllStandardOutput();
    return std::exchange(link_->output, QByteArray());
}

QByteArray HostProcess::readAllStandardError() {
    if (!link_)
        return process_.readAllStandardError();
    return std::exchange(link_->errors, QByteArray());
}

bool HostProcess::waitForReadyRead(int milliseconds) {
    if (!link_)
        return process_.waitForReadyRead(milliseconds);
    const QDeadlineTimer deadline(milliseconds);
    const qsizetype before = link_->output.size();
    // Stops once any output arrived; error, start or exit frames keep the loop going until the
    // deadline or the end.
    while (link_->output.size() == before && link_->receive(deadline)) {
    }
    return link_->output.size() > before;
}

bool HostProcess::waitForFinished(int milliseconds) {
    if (!link_)
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(milliseconds);
    const QDeadlineTimer deadline(milliseconds);
    while (!link_->ended() && link_->receive(deadline)) {
    }
    return link_->ended();
}

int HostProcess::exitCode() const {
    if (link_)
        return link_->ended() ? link_->exitCode() : -1;
    // A crash gives -1 whatever exit code QProcess holds.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void HostProcess::kill() {
    if (link_)
        link_->abort();
    else
        process_.kill();
}
