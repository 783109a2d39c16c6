/*
 * Tests how client settings are loaded, saved and protected: defaults on a first start, the error
 * text when a settings store cannot be written, a failed save told once, the key file behind
 * protected secrets, damaged or old stored values, the login dialog's refresh timer, and values
 * surviving a restart. Registry tests get their own JSON file inside one temporary folder through
 * freshStore, so no test sees another's values. load runs SettingsStore::load and collects the
 * messages and errors it would show, so tests check both the values and what the user would be
 * told.
 */
#include "charts/ChartSettings.h"
#include "client/ServerSession.h"
#include "client/SettingsStore.h"
#include "levels/LevelSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/RegistryStore.h"
#include "platform/SecretProtection.h"
#include "profiles/ProfileBaseDates.h"
#include "reportui/ReportSettings.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestSite.h"

#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Key paths use backslashes as registry paths do; the file-backed store takes them the same way.
const QString kMain = QStringLiteral("\\GeovantrixDLSTClient");
const QString kEthernet = QStringLiteral("\\GeovantrixDLSTClient\\EThernet");

// The loaded values together with every message and error raised during the load, in order.
struct Loaded {
    StoredSettings settings;
    QStringList messages;
    QStringList errors;
};

Loaded load(RegistryStore& store) {
    Loaded result;
    // The second argument is the default password; a first start hands it back as loginPassword.
    SettingsStore(store, QStringLiteral("dflt"))
        .load(result.settings, {[&](const QString& t) { result.messages << t; },
                                [&](const QString& t) { result.errors << t; }});
    return result;
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The static counter gives each call a new file, reg1.json, reg2.json and so on, so every
    // store starts empty.
    std::unique_ptr<RegistryStore> freshStore() {
        static int n = 0;
        return fileRegistryStore(dir_.filePath(QStringLiteral("reg%1.json").arg(++n)));
    }

private slots:
    // Test mode points standard locations at test folders instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstStartWritesDefaults() {
        auto store = freshStore();
        const Loaded loaded = load(*store);
        QCOMPARE(loaded.settings.serverAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(loaded.settings.loginUser, QStringLiteral("User"));
        QCOMPARE(loaded.settings.loginPassword, QStringLiteral("dflt"));
        QCOMPARE(loaded.settings.limit, 2.0);
        QCOMPARE(loaded.settings.vLimitY, 5.0);
        QVERIFY(loaded.messages.isEmpty() && loaded.errors.isEmpty());
        // Loading writes the defaults back: the address can be read from the store right after.
        QCOMPARE(store->readString(kEthernet, "TCP_IP0"), std::optional<QString>("0.0.0.0"));
        // The password is stored protected, never in clear.
        QCOMPARE(store->valueType(kMain, "Password0"), RegistryStore::ValueType::Binary);
        // The stored bytes must not contain the clear password.
        QVERIFY(!store->readBinary(kMain, "Password0")->contains("dflt"));
        // Limits are stored as binary values and read back through decodeRegistryDouble.
        QCOMPARE(decodeRegistryDouble(*store->readBinary(kMain, "VLimitZ")), std::optional<double>(5.0));
    }

    // Settings that cannot be saved say in Korean what could not be saved and where (the path the user
    // can look at) on the first line, the system's words below; the password never shows, and a caller
    // that asks for no reason gets none without a crash.
    void unsavableSettingsSayWhatAndWhere_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("parentIsAFile");
        // Seven stores times two ways of blocking the folder give fourteen rows.
        for (const char* store :
             {"connection", "limits", "report", "levels", "chart range", "chart colours", "base dates"}) {
            QTest::addRow("%s, parent is a file", store) << QString::fromLatin1(store) << true;
            QTest::addRow("%s, read-only folder", store) << QString::fromLatin1(store) << false;
        }
    }
    void unsavableSettingsSayWhatAndWhere() {
        QFETCH(QString, store);
        QFETCH(bool, parentIsAFile);
        QTemporaryDir place;
        const QString folder = place.filePath(QStringLiteral("settings"));
        // A file named "settings" where the folder should be makes creating the folder fail.
        if (parentIsAFile) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Owner read and execute only, so creating files inside fails for users who respect
            // permissions.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
            // The probe finds out whether this user can still write there; if so, the case cannot
            // fail and is skipped.
            const bool writable = probe.open(QIODevice::WriteOnly);
            probe.remove();
            if (writable)
                QSKIP("this user writes into read-only folders (root)");
        }
        // The first three stores write a registry JSON file, the rest an INI file; this picks the
        // path the message must name.
        const bool registry = store == "connection" || store == "limits" || store == "report";
        const QString path =
            QDir(folder).filePath(registry ? QStringLiteral("registry.json") : QStringLiteral("Client.INI"));
        QString what;
        QString error;
        bool saved = true;
        if (registry) {
            auto registryStore = fileRegistryStore(path);
            SettingsStore settings(*registryStore, QStringLiteral("dflt"));
            StoredSettings values;
            // A known password lets the last check prove it never shows in the error text.
            values.loginPassword = QStringLiteral("secret");
            if (store == "connection") {
                what = QStringLiteral("연결 설정");
                // A null error pointer must still give false without a crash.
                QVERIFY(!settings.saveConnection(values, nullptr));
                saved = settings.saveConnection(values, &error);
            } else if (store == "limits") {
                what = QStringLiteral("한계값 설정");
                saved = settings.saveLimits(values, &error);
            } else {
                what = QStringLiteral("보고서 설정");
                saved = saveReportChoices(*registryStore, ReportChoices{}, &error);
            }
        } else if (store == "levels") {
            what = QStringLiteral("경보 수준 설정");
            LevelBook book(path);
            // Writing back its own current settings is enough to force a save.
            saved = book.replace(book.settings(), &error);
        } else if (store == "chart range") {
            what = QStringLiteral("챠트 설정");
            saved = saveChartRange(path, ChartRange{}, &error);
        } else if (store == "chart colours") {
            what = QStringLiteral("챠트 색 설정");
            SeriesColors colors(path);
            colors.setColor(QStringLiteral("A"), QStringLiteral("A0201011"), Qt::red);
            saved = colors.save(&error);
        } else {
            what = QStringLiteral("기준 날짜 설정");
            IniFile ini(path);
            saved = ProfileBaseDates::store(ini, 0, QStringLiteral("2026-03-01"), &error);
        }
        QVERIFY(!saved);
        const QString first = error.section(QLatin1Char('\n'), 0, 0);
        // For example, the connection store with folder F must give its caption, then
        // F/registry.json in native separators, then the fixed request to check that the place can
        // be written.
        QCOMPARE(first,
                 QStringLiteral("%1을 %2에 저장하지 못했습니다. 그 위치에 쓸 수 있는지 확인해 주십시오.")
                     .arg(what, QDir::toNativeSeparators(path)));
        // The system's detail is looked for from the third line on, below the first line and the
        // one after it.
        QVERIFY2(!error.section(QLatin1Char('\n'), 2).trimmed().isEmpty(), qPrintable(error)); // the detail
        QVERIFY(!error.contains(QStringLiteral("secret")));
    }

    // Settings that cannot be saved (a key the user may only read) are said once, not at every save.
    void unsavableSettingsAreSaidOnce() {
        QTemporaryDir place;
        QFile blocker(place.filePath(QStringLiteral("settings")));
        // Every save to settings/registry.json then fails, because its folder cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the store's folder should be
        RecordingDialogs dialogs;
        MainWindow main(fileRegistryStore(place.filePath(QStringLiteral("settings/registry.json"))),
                        QStringLiteral("dflt"), dialogs, place.filePath(QStringLiteral("Client.INI")));
        // Drops whatever the window said while being built, so only the three saves below count.
        dialogs.clear();
        main.context().saveLimits(nullptr);
        main.context().saveLimits(nullptr);
        main.context().saveLimits(nullptr);
        // Three failing saves give one error: a failed save is told only once.
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors.first().startsWith(QStringLiteral("한계값 설정을")),
                 qPrintable(dialogs.errors.first()));
    }

    // A damaged key file (wrong size) is replaced when a password is next protected.
    void damagedKeyFileIsReplaced() {
#ifdef Q_OS_WIN
        QSKIP("Windows protects secrets with the user's own key (DPAPI): there is no key file");
#endif
        // Writes a five-byte key file; protecting a secret must replace it with a proper key.
        QDir().mkpath(userConfigFolder());
        QFile key(QDir(userConfigFolder()).filePath(QStringLiteral("secret.key")));
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("short");
        key.close();
        const auto protectedData = protectSecret("pw");
        QVERIFY(protectedData);
        // The round trip must still work with the new key, and the file is now larger than the
        // five bytes written.
        QCOMPARE(unprotectSecret(*protectedData), std::optional<QByteArray>("pw"));
        QVERIFY(key.size() > 5);
    }

    void ethernetKeyWithoutValueGivesEmptyAddressAndWritesNothing() {
        auto store = freshStore();
        // The key exists but holds no TCP_IP0 value; unlike a first start, the load gives an empty
        // address and writes no default.
        QVERIFY(store->createKey(kEthernet, nullptr));
        const Loaded loaded = load(*store);
        QCOMPARE(loaded.settings.serverAddress, QString());
        QCOMPARE(store->valueType(kEthernet, "TCP_IP0"), RegistryStore::ValueType::Missing);
    }

    void shortLimitResetsAllThree() {
        auto store = freshStore();
        store->writeBinary(kMain, "VLimitX", encodeRegistryDouble(7.5), nullptr);
        // Four zero bytes cannot be read as a limit; one bad value resets all three vector limits
        // to 5.0, while Limit keeps its 3.25.
        store->writeBinary(kMain, "VLimitY", QByteArray(4, '\0'), nullptr);
        store->writeBinary(kMain, "VLimitZ", encodeRegistryDouble(9), nullptr);
        store->writeBinary(kMain, "Limit", encodeRegistryDouble(3.25), nullptr);
        const Loaded loaded = load(*store);
        QCOMPARE(loaded.settings.limit, 3.25);
        QCOMPARE(loaded.settings.vLimitX, 5.0);
        QCOMPARE(loaded.settings.vLimitY, 5.0);
        QCOMPARE(loaded.settings.vLimitZ, 5.0);
        // The reset is written back, so the store itself now holds 5.0 for X, not 7.5.
        QCOMPARE(decodeRegistryDouble(*store->readBinary(kMain, "VLimitX")), std::optional<double>(5.0));
    }

    void unprotectablePasswordIsAnErrorAndStopsLoading() {
        auto store = freshStore();
        // Bytes that cannot be unprotected give one error and end the load, so limit stays 0.0
        // rather than the default 2.0 a first start writes.
        store->writeBinary(kMain, "Password0", QByteArray("GVX1 not a protected secret at all......."),
                           nullptr);
        const Loaded loaded = load(*store);
        QCOMPARE(loaded.errors.size(), 1);
        QCOMPARE(loaded.settings.limit, 0.0); // later steps were skipped
    }

    void legacyPlainPasswordLogsInAndIsProtectedAtNextConnect() {
        TestSite site;
        site.addEmptyDatabases();
        const QString registryPath = dir_.filePath(QStringLiteral("legacy.json"));
        {
            auto store = fileRegistryStore(registryPath);
            // The password is stored as a plain string, not as protected binary bytes.
            store->writeString(kMain, "Password0", "old secret", nullptr);
        }
        RecordingDialogs dialogs;
        MainWindow main(fileRegistryStore(registryPath), QStringLiteral("dflt"), dialogs,
                        dir_.filePath(QStringLiteral("client.INI")));
        // A plain string is taken as the password as it stands.
        QCOMPARE(main.settings().loginPassword, QStringLiteral("old secret"));
        QString shownPassword;
        // The answer runs in place of showing the login dialog: it records the password field,
        // points the server field at the site, confirms through confirmLogin by name and returns
        // the dialog's result.
        dialogs.dialogAnswers.push_back([&](QDialog& dialog) -> int {
            shownPassword = dialog.findChild<QLineEdit*>("passwordEdit")->text();
            dialog.findChild<QLineEdit*>("serverEdit")->setText(site.folder());
            QMetaObject::invokeMethod(&dialog, "confirmLogin");
            return dialog.result();
        });
        main.connectToServer();
        QCOMPARE(shownPassword, QStringLiteral("old secret"));
        QVERIFY(main.session().connected());
        // A fresh store on the file reads it as a restart would: the password is now binary,
        // unprotects to the old text, and the raw file no longer holds it in clear.
        auto store = fileRegistryStore(registryPath);
        QCOMPARE(store->valueType(kMain, "Password0"), RegistryStore::ValueType::Binary);
        QCOMPARE(unprotectSecret(*store->readBinary(kMain, "Password0")),
                 std::optional<QByteArray>("old secret"));
        QFile file(registryPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("old secret"));
    }

    void loginDialogSetsTheRefreshTimer_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        // Minutes become milliseconds: 5 gives 300000 and keeps the timer running, 0 stops it, and
        // cancel leaves the 60000 set below.
        QTest::newRow("five minutes") << 5 << true << 300000 << true;
        QTest::newRow("zero stops") << 0 << true << 0 << false;
        QTest::newRow("cancel leaves it") << 7 << false << 60000 << true;
    }
    void loginDialogSetsTheRefreshTimer() {
        QFETCH(int, minutes);
        QFETCH(bool, confirm);
        QFETCH(int, interval);
        QFETCH(bool, active);
        QTimer timer;
        // Starting at 60000 lets the cancel row show that the timer was left alone.
        timer.start(60000);
        RecordingDialogs dialogs;
        LoginDialog dialog(dialogs);
        dialog.setRefreshTimer(&timer);
        dialog.setRefreshPeriod(minutes);
        if (confirm)
            dialog.confirmLogin();
        else
            dialog.cancelLogin();
        QCOMPARE(dialog.result(), confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(timer.interval(), interval);
        QCOMPARE(timer.isActive(), active);
        // The period is kept for the next use within the run.
        QCOMPARE(dialog.findChild<QSpinBox*>("refreshPeriodSpin")->value(), minutes);
        // The spin box allows up to 1440 minutes.
        QCOMPARE(dialog.findChild<QSpinBox*>("refreshPeriodSpin")->maximum(), 1440);
    }

    void settingsSurviveARestart() {
        const QString registryPath = dir_.filePath(QStringLiteral("restart.json"));
        TestSite site;
        site.addEmptyDatabases();
        {
            auto store = fileRegistryStore(registryPath);
            // Fields in order: address, user, password, limit 1.5, then vector limits 6, 7 and 8;
            // the ';' and '}' in the password must come back unchanged.
            StoredSettings settings{site.folder(), "engineer", "pw;x}", 1.5, 6, 7, 8};
            SettingsStore writer(*store, "dflt");
            QVERIFY(writer.saveConnection(settings, nullptr));
            QVERIFY(writer.saveLimits(settings, nullptr));
        }
        // A new store on the same file stands for the program starting again.
        auto store = fileRegistryStore(registryPath);
        const Loaded loaded = load(*store);
        QCOMPARE(loaded.settings.serverAddress, site.folder());
        QCOMPARE(loaded.settings.loginUser, QStringLiteral("engineer"));
        QCOMPARE(loaded.settings.loginPassword, QStringLiteral("pw;x}"));
        QCOMPARE(loaded.settings.vLimitX, 6.0);
        QCOMPARE(loaded.settings.vLimitZ, 8.0);
    }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
