#include "charts/SensorChartWindow.h"
#include "client/ServerSession.h"
#include "demo/DemoSite.h"
#include "profiles/DisplacementProfileWindow.h"
#include "search/DataSearchWindow.h"
#include "shell/MainWindow.h"
#include "status/StatusBoardWindow.h"
#include "support/RecordingDialogs.h"
#include "support/SiteFaults.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <memory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;

enum class Window { StatusBoard, SensorChart, Displacement, DataSearch };

// The first line the user reads for each fault: what happened and what to do, in Korean, whichever back
// end the words came from.
QString firstLineFor(SiteFault fault) {
    switch (fault) {
    case SiteFault::Timeout:
        return QStringLiteral(
            "서버가 제한 시간 안에 응답하지 않아 조회를 멈췄습니다. 잠시 후 다시 시도해 주십시오.");
    case SiteFault::LostLink:
        return QStringLiteral("서버와의 연결이 끊어져 다시 연결하지 못했습니다. 네트워크와 서버를 확인한 뒤 "
                              "\"연결 하기\"로 다시 연결해 주십시오.");
    case SiteFault::MissingTable:
        return QStringLiteral(
            "읽을 표가 데이터 베이스에 없습니다. 사이트의 데이터 베이스 구성을 확인해 주십시오.");
    case SiteFault::Locked:
        return QStringLiteral(
            "다른 프로그램이 데이터 파일을 쓰고 있어 읽지 못했습니다. 잠시 후 다시 시도해 주십시오.");
    case SiteFault::NotADatabase:
    case SiteFault::Malformed:
        return QStringLiteral(
            "데이터 파일이 손상되었거나 데이터 베이스 파일이 아닙니다. 사이트 폴더의 파일을 "
            "확인해 주십시오.");
    case SiteFault::CannotOpen:
        return QStringLiteral("데이터 파일을 열 수 없습니다. 사이트 폴더와 접근 권한을 확인해 주십시오.");
    }
    return {};
}

bool hasHangul(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// Does in the window what a user does to see readings, and waits until the window shows what came of it.
void readAsAUser(MainWindow& main, Window window) {
    switch (window) {
    case Window::StatusBoard:
        // The board that opened after the login has read already.
        return;
    case Window::SensorChart: {
        auto* view = qobject_cast<SensorChartWindow*>(main.openSensorChart());
        QVERIFY(view);
        QVERIFY(QTest::qWaitFor([view] { return !view->isReading(); }, kWaitMs));
        view->node(11)->setCheckState(0, Qt::Checked); // a strain gauge of area C
        QVERIFY(QTest::qWaitFor([view] { return !view->isReading(); }, kWaitMs));
        return;
    }
    case Window::Displacement: {
        auto* view = qobject_cast<DisplacementProfileWindow*>(main.openDisplacementProfile());
        QVERIFY(view);
        QVERIFY(QTest::qWaitFor([view] { return view->isIdle(); }, kWaitMs));
        view->findChild<QPushButton*>(QStringLiteral("showDataButton"))->click();
        QVERIFY(QTest::qWaitFor([view] { return view->isIdle(); }, kWaitMs));
        return;
    }
    case Window::DataSearch: {
        auto* view = qobject_cast<DataSearchWindow*>(main.openDataSearch());
        QVERIFY(view);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([view] { return !view->isBusy(); }, kWaitMs));
        return;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Window)
class ErrorLinesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        DemoSiteOptions options;
        options.folder = siteTemplate_.path();
        options.days = 1;
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
    }

    // Every window that reads the readings tells each fault with the same Korean first line on both back
    // ends, the driver's words below it. A fault that cannot happen on a back end has no row there.
    void eachFaultReadsTheSameInEveryWindow_data() {
        QTest::addColumn<Window>("window");
        QTest::addColumn<SiteFault>("fault");
        const std::pair<Window, const char*> windows[] = {{Window::StatusBoard, "status board"},
                                                          {Window::SensorChart, "sensor chart"},
                                                          {Window::Displacement, "displacement"},
                                                          {Window::DataSearch, "data search"}};
        const std::pair<SiteFault, const char*> faults[] = {{SiteFault::Timeout, "timeout"},
                                                            {SiteFault::LostLink, "lost link"},
                                                            {SiteFault::MissingTable, "missing table"},
                                                            {SiteFault::NotADatabase, "not a database"},
                                                            {SiteFault::Malformed, "malformed"},
                                                            {SiteFault::Locked, "locked"},
                                                            {SiteFault::CannotOpen, "cannot open"}};
        for (const auto& [fault, faultName] : faults) {
            if (!faultHappensOnThisBackEnd(fault))
                continue;
            for (const auto& [window, windowName] : windows)
                QTest::addRow("%s, %s", windowName, faultName) << window << fault;
        }
    }
    void eachFaultReadsTheSameInEveryWindow() {
        QFETCH(Window, window);
        QFETCH(SiteFault, fault);
#ifdef Q_OS_WIN
        if (fault == SiteFault::CannotOpen)
            QSKIP("Windows moves no file that is open: a connected site's file cannot go away under it");
#endif
        QTemporaryDir site;
        QVERIFY(site.isValid());
        for (const QString& file : QDir(siteTemplate_.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(siteTemplate_.filePath(file), site.filePath(file)));

        TestMainWindow main;
        main.main().settings().queryTimeoutSeconds = 1;
        std::unique_ptr<SiteFaultInPlace> broken;
        main.connect(site.path(), 0, true,
                     [&] { broken = std::make_unique<SiteFaultInPlace>(main, site.path(), fault); });
        QVERIFY(main.main().session().connected());
        if (window != Window::StatusBoard)
            main.dialogs().clear(); // what the board said is its own row
        readAsAUser(main.main(), window);

        // The chart's creation has a fixed message of its own; what went wrong follows below it. A lost
        // link may instead be met first by a read of the session's own (the link is found gone and cannot
        // be made again): that is said once, alone, and the chart finds the session closed.
        const bool sessionSaidIt = fault == SiteFault::LostLink && main.dialogs().messages.isEmpty() &&
                                   !main.dialogs().errors.isEmpty();
        const bool creationMessage = window == Window::SensorChart && !sessionSaidIt;
        const QStringList& shown = creationMessage ? main.dialogs().messages : main.dialogs().errors;
        QVERIFY2(!shown.isEmpty(), qPrintable((main.dialogs().messages + main.dialogs().errors).join(" | ")));
        QStringList lines = shown.first().split(QLatin1Char('\n'));
        QVERIFY2(hasHangul(lines.first()), qPrintable(shown.first()));
        if (creationMessage) {
            QCOMPARE(lines.first(), QStringLiteral("데이터 베이스연결이 잘못 되었습니다."));
            QVERIFY2(lines.size() > 2 && lines.at(1).isEmpty(), qPrintable(shown.first()));
            lines = lines.mid(2);
        }
        QCOMPARE(lines.first(), firstLineFor(fault));
        // The driver's words follow below it.
        QVERIFY2(lines.size() > 2 && !lines.mid(1).join(QString()).trimmed().isEmpty(),
                 qPrintable(shown.first()));
    }

private:
    QTemporaryDir siteTemplate_;
};

QTEST_MAIN(ErrorLinesTest)
#include "test_error_lines.moc"
