#pragma once

// Reads a workbook back with independent readers (openpyxl for .xlsx, xlrd for .xls) run by Python
// (workbook_readback.py beside this file), and hands the tests a neutral picture of it.
// Cells come back as "d:yyyy-mm-dd hh:mm:ss", "n:<number>", "s:<text>" or empty for empty cells.
// looks: "font points|b|fill|number format|border" of every cell of the heading row and of the first data
// row.

#include "support/HostProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace readback {

inline QString scriptPath() {
    return QDir(qEnvironmentVariable("GEO_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/export/workbook_readback.py"));
}

// The python3 that has both readers: the host launcher's choice when it runs the read-back, else the
// first on PATH. Empty when there is none.
inline QString python() {
    static const QString found = [] {
        const auto hasReaders = [](const QString& candidate) {
            HostProcess probe;
            return probe.start(candidate, {HostProcess::hostPath(scriptPath()), QStringLiteral("--check")},
                               60000) &&
                   probe.waitForFinished(60000) && probe.exitCode() == 0;
        };
        if (HostProcess::throughLauncher())
            return hasReaders(QStringLiteral("python3")) ? QStringLiteral("python3") : QString();
        const QStringList dirs =
            qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
        for (const QString& dir : dirs) {
            const QString candidate = QStandardPaths::findExecutable(QStringLiteral("python3"), {dir});
            if (!candidate.isEmpty() && hasReaders(candidate))
                return candidate;
        }
        return QString();
    }();
    return found;
}

struct Sheet {
    QString name;
    int rowCount = 0;
    QList<QStringList> rows; // null cells as empty strings; the last row follows the first `limit`
    QList<QStringList> looks;
    QList<double> widths;
};

// The sheets of the workbook at path; rowLimit > 0 keeps only that many first rows plus the last one.
// Fills error when the reader fails.
inline QList<Sheet> read(const QString& path, QString* error, int rowLimit = -1) {
    if (python().isEmpty()) {
        *error = QStringLiteral("no python3 with openpyxl and xlrd on PATH");
        return {};
    }
    HostProcess process;
    if (!process.start(
            python(),
            {HostProcess::hostPath(scriptPath()), HostProcess::hostPath(path), QString::number(rowLimit)},
            60000)) {
        *error = QStringLiteral("the reader did not start: ") + process.errorString();
        return {};
    }
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        *error = QStringLiteral("the reader failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QList<Sheet> sheets;
    for (const QJsonValue& value : root.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject object = value.toObject();
        Sheet sheet;
        sheet.name = object.value(QStringLiteral("name")).toString();
        sheet.rowCount = object.value(QStringLiteral("rowCount")).toInt();
        const auto strings = [](const QJsonValue& list) {
            QStringList out;
            for (const QJsonValue& cell : list.toArray())
                out.append(cell.toString());
            return out;
        };
        for (const QJsonValue& row : object.value(QStringLiteral("rows")).toArray())
            sheet.rows.append(strings(row));
        for (const QJsonValue& row : object.value(QStringLiteral("looks")).toArray())
            sheet.looks.append(strings(row));
        for (const QJsonValue& width : object.value(QStringLiteral("widths")).toArray())
            sheet.widths.append(width.toDouble());
        sheets.append(sheet);
    }
    return sheets;
}

} // namespace readback
