/*
 * Checks where the settings file lives and how a failed save is reported: settingsPathIn gets the
 * file beside the program, a user folder and a flag, and IniFile::save is made to fail under a
 * folder that is really a file.
 */
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ProgramPathsTest : public QObject {
    Q_OBJECT
private slots:
    // A settings file beside the program that cannot be written is not ignored: the user's copy starts
    // from it, and a copy the user already has is kept.
    void readOnlySettingsBesideTheProgramAreCopiedOnce() {
        QTemporaryDir program;
        QTemporaryDir user;
        const QString beside = program.filePath(QStringLiteral("Client.INI"));
        QFile file(beside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[BaseDATE]\nDATE0=2026-03-01\n");
        file.close();
        // Only the owner may read it, so any copy has to start from a file the process can read
        // but not write.
        QFile::setPermissions(beside, QFileDevice::ReadOwner);

        // With the flag true, the path beside the program comes back unchanged.
        QCOMPARE(settingsPathIn(beside, user.path(), true), beside);
        // The cfg folder does not exist yet; the copy is expected inside it, holding the date from
        // the file beside the program.
        const QString copy = settingsPathIn(beside, user.filePath(QStringLiteral("cfg")), false);
        QCOMPARE(copy, user.filePath(QStringLiteral("cfg/Client.INI")));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadWrite));
        QVERIFY(copied.readAll().contains("DATE0=2026-03-01"));
        copied.resize(0);
        copied.write("[BaseDATE]\nDATE0=2026-04-01\n");
        copied.close();
        // A second call must find the edited copy and leave it, so the later date survives.
        settingsPathIn(beside, user.filePath(QStringLiteral("cfg")), false);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QVERIFY(copied.readAll().contains("2026-04-01"));
    }

    // A settings file that cannot be written says so, with its path.
    void unwritableSettingsFileIsReportedWithItsPath() {
        QTemporaryDir dir;
        // A plain file stands where the settings folder should be, which makes the save fail.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("not-a-folder/Client.INI"));
        IniFile ini(path);
        ini.setValue(QStringLiteral("ChartRange"), QStringLiteral("VMax"), QStringLiteral("24"));
        QString error;
        QVERIFY(!ini.save(QStringLiteral("챠트 설정"), &error));
        QVERIFY2(
            error.startsWith(
                QStringLiteral("챠트 설정을 %1에 저장하지 못했습니다.").arg(QDir::toNativeSeparators(path))),
            qPrintable(error));
    }
};

QTEST_MAIN(ProgramPathsTest)
#include "test_program_paths.moc"
