#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A helper program of the tests (the TDS test server, the workbook read-back), talked to over its
// stdin and stdout. Normally a QProcess; with GEO_HOST_LAUNCHER=<address>:<port> set, the program is run
// by tests/support/host_launcher.py on the host instead, which is how a Windows test under Wine reaches
// a Linux program: Wine starts one, but its pipes never reach the Windows side.
class HostProcess {
public:
    HostProcess();
    ~HostProcess(); // a program still running is killed
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Whether programs go through the launcher.
    static bool throughLauncher();
    // The name under which a program on the host finds the file at path (under Wine: the Linux name).
    static QString hostPath(const QString& path);

    // The program's stderr goes to ours as it comes (as QProcess::ForwardedErrorChannel); otherwise it
    // is kept for readAllStandardError(). Set before start().
    void setForwardErrors(bool forward) { forwardErrors_ = forward; }

    // Runs a program of the host to its end (poppler's pdftotext, pdfinfo, pdftoppm): its output, or
    // nothing when it could not run or failed. File arguments are to be given as hostPath() names.
    static std::optional<QByteArray> runToEnd(const QString& program, const QStringList& arguments,
                                              int milliseconds = 60000);
    // Whether such a program can be run: on PATH here, or left to the launcher to say.
    static bool canRun(const QString& program);

    // Starts the program and waits until it runs; errorString() says why not.
    bool start(const QString& program, const QStringList& arguments, int milliseconds);
    QString errorString() const;
    bool isRunning() const;

    bool write(const QByteArray& bytes, int milliseconds);
    // The end of the program's input.
    void closeWriteChannel();

    bool canReadLine() const;
    QByteArray readLine();
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    // Waits for more output; false when none came in time or the program ended.
    bool waitForReadyRead(int milliseconds);
    bool waitForFinished(int milliseconds);
    // The exit code; -1 when the program did not end by itself (killed, crashed, not started).
    int exitCode() const;
    void kill();

private:
    class Link;

    bool forwardErrors_ = false;
    QProcess process_;
    std::unique_ptr<Link> link_;
    QString linkError_;
};
