#include "platform/WritableLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}
} // namespace

// The settings file goes beside the program only where a file can really be written; the Windows side
// of the same decision runs under Wine (tests/win32).
class WritableLocationTest : public QObject {
    Q_OBJECT
private slots:
    void decidesByTrying() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("프로그램"));
        QVERIFY(QDir().mkpath(folder));
        const QString ini = QDir(folder).filePath(QStringLiteral("GeovantrixDLSTClient.INI"));

        QVERIFY(canWriteFile(fsPath(ini)));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{}); // no probe left

        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Range]\nVMax=10\n");
        file.close();
        QVERIFY(canWriteFile(fsPath(ini)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Range]\nVMax=10\n"));
        file.close();

        // Marked read-only: left alone even by the superuser, who could open it.
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(!canWriteFile(fsPath(ini)));
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);

        QVERIFY(!canWriteFile(fsPath(dir.filePath(QStringLiteral("없는 폴더/GeovantrixDLSTClient.INI")))));
        QVERIFY(!canWriteFile(fsPath(QDir(ini).filePath(QStringLiteral("x.INI")))));
        QVERIFY(!canWriteFile(fsPath(folder)));
    }
};

QTEST_GUILESS_MAIN(WritableLocationTest)
#include "test_writable_location.moc"
