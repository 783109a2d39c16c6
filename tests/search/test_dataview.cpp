#include "export/WorkbookReadBack.h"
#include "search/DataSearchWindow.h"
#include "search/ReadingTableModel.h"
#include "shell/MainWindow.h"
#include "support/HeldReads.h"
#include "support/RecordingDialogs.h"
#include "support/ScopedTimeZone.h"
#include "support/TdsTestServer.h"
#include "support/TestSite.h"
#include "work/TaskRunner.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

const QString kNotInstalled = QStringLiteral("설치되지 않은 센서 타입입니다.");
const QString kSaved = QStringLiteral("엑셀 파일로 저장했습니다.");
const QString kStartAfterEnd = QStringLiteral("시작날짜가 끝날짜보다 늦습니다.");
const QString kNothingToSave = QStringLiteral("저장할 조회 결과가 없습니다.");

// Area A of a small site: two load-cell channels whose names hold blanks, quotes and brackets, an
// inclinometer X/Y pair, and a column that no catalogue row describes; table columns out of code order.
void fillSite(TestSite& site) {
    site.addEmptyDatabases();
    site.exec("Sensor_ID",
              {"INSERT INTO Area VALUES ('A', '1공구'), ('B', '2공구')",
               "INSERT INTO Sensor_Type (ID, Type, Count) VALUES (3, '변형률계', 4), (8, '하중계', 2), "
               "(20, '지중경사계', 2), (21, '미설치', 0)",
               "INSERT INTO Position_Name VALUES (11, '1번 홀')",
               "INSERT INTO Sensor_Info VALUES ('A0801010', '하중계 [1]'), ('A0801013', 'LC 1 \"3\"'), "
               "('A2011011', 'INC Xx-1'), ('A2011012', 'INC Xx-1')"});
    const QString columns =
        "(날짜 TEXT, A2011012 REAL, A0801013 REAL, A2011011 REAL, A0801010 REAL, Z9999990 REAL)";
    site.exec("ST_Data",
              {"CREATE TABLE Area_A " + columns,
               "INSERT INTO Area_A VALUES ('2026-02-28 23:59:59', 9, 9, 9, 9, 9), "
               "('2026-03-01 00:00:00', 1.25, 2, 3, 4, 5), ('2026-03-01 12:00:00', 1.5, NULL, 3, 4, 5), "
               "('2026-03-02 00:00:00', 1.75, 2, 3, 4, 5), ('2026-03-02 00:00:01', 8, 8, 8, 8, 8)",
               "CREATE TABLE Area_B (날짜 TEXT)"});
    site.exec("ST_DataRaw", {"CREATE TABLE Area_A " + columns,
                             "INSERT INTO Area_A VALUES ('2026-03-01 06:00:00', 101, 102, 103, 104, 105)"});
}

struct Search {
    QString area = "1공구";
    QString type = "All";
    QDate start{2026, 3, 1};
    QDate end{2026, 3, 1};
    bool raw = false;
};

QStringList headings(const QAbstractItemModel& model) {
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList rowTexts(const QAbstractItemModel& model, int row) {
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.data(model.index(row, c)).toString();
    return out;
}

class Fixture {
public:
    Fixture() {
        fillSite(site);
        window.connect(site.folder());
        // The status board that opens after a login may report this small site's missing area tables.
        window.dialogs().clear();
        view = qobject_cast<DataSearchWindow*>(window.main().openDataSearch());
    }
    // Searches and waits until the window shows what came of it.
    void search(const Search& s) {
        startSearch(s);
        waitUntilIdle();
    }
    void startSearch(const Search& s) {
        view->findChild<QComboBox*>("areaCombo")->setCurrentText(s.area);
        view->findChild<QComboBox*>("typeCombo")->setCurrentText(s.type);
        view->findChild<QDateEdit*>("startDateEdit")->setDate(s.start);
        view->findChild<QDateEdit*>("endDateEdit")->setDate(s.end);
        view->findChild<QCheckBox*>("rawDataCheck")->setChecked(s.raw);
        QTest::mouseClick(view->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
    }
    void clickExport() {
        startExport();
        waitUntilIdle();
    }
    void startExport() { QTest::mouseClick(view->findChild<QPushButton*>("exportButton"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(view->findChild<QPushButton*>("cancelButton"), Qt::LeftButton); }
    bool waitUntilIdle() {
        return QTest::qWaitFor([this] { return !view->isBusy(); }, 20000);
    }
    QAbstractItemModel& grid() { return *view->findChild<QTableView*>("resultGrid")->model(); }
    void focusColumn(int modelColumn) {
        QTableView* table = view->findChild<QTableView*>("resultGrid");
        table->selectionModel()->setCurrentIndex(table->model()->index(0, modelColumn),
                                                 QItemSelectionModel::ClearAndSelect);
    }
    QStringList panel() {
        QStringList out;
        for (const char* name :
             {"sensorAreaValue", "positionValue", "sensorTypeValue", "channelValue", "sensorNameValue"})
            out << view->findChild<QLabel*>(name)->text();
        return out;
    }

    TestSite site;
    TestMainWindow window;
    QPointer<DataSearchWindow> view;
};

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Search)

class DataViewTest : public QObject {
    Q_OBJECT
private slots:
    // After "연결 끊기" nothing reopens the connections behind the user's back: the window says so.
    void afterDisconnectTheWindowSaysItIsNotConnected() {
        Fixture f;
        f.window.main().disconnectFromServer();
        f.window.dialogs().clear();
        auto* view = qobject_cast<DataSearchWindow*>(f.window.main().openDataSearch());
        QCOMPARE(f.window.dialogs().messages, QStringList{"시스템 데이터 베이스에 연결 되어 있지 않습니다."});
        QCOMPARE(view->findChild<QComboBox*>("areaCombo")->count(), 0);
        QCOMPARE(f.window.main().statusPanelText(0), QStringLiteral("DisConnected."));
        f.window.dialogs().clear();
        QTest::mouseClick(view->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
        QVERIFY(!view->isBusy());
        QCOMPARE(view->resultModel().rowCount(), 0);
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    // A link that drops in the middle of the readings is made again once and the search shows them
    // whole; a link that stays down ends in the user's words with nothing of the broken result shown;
    // the next search works again (the worker's connection is not left dead).
    void droppedLinkIsMadeAgainOrSaidInKorean() {
        Fixture f;
        TdsTestServer* server = f.window.server();
        if (!server)
            QSKIP("only a link to a server can drop");
        f.search({});
        const int rows = f.grid().rowCount();
        QVERIFY(rows >= 2);
        const QStringList last = rowTexts(f.grid(), rows - 1);
        const QString readingsOfA = QStringLiteral("Area_A.*>=");

        server->dropAfterRows(readingsOfA, 1, true);
        f.search({});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.grid().rowCount(), rows);
        QCOMPARE(rowTexts(f.grid(), rows - 1), last);

        server->dropAfterRows(readingsOfA, 1);
        f.search({});
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QVERIFY2(f.window.dialogs().errors[0].startsWith(QStringLiteral("서버와의 연결이 끊어져")),
                 qPrintable(f.window.dialogs().errors[0]));
        QCOMPARE(f.grid().rowCount(), 0);

        server->reset();
        f.search({});
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QCOMPARE(f.grid().rowCount(), rows);
    }

    void opensWithListsAndDefaults() {
        Fixture f;
        QVERIFY(f.view);
        QCOMPARE(f.view->objectName(), QStringLiteral("dataSearchWindow"));
        QCOMPARE(f.view->windowTitle(), QStringLiteral("데이터 보기"));
        auto* areas = f.view->findChild<QComboBox*>("areaCombo");
        auto* types = f.view->findChild<QComboBox*>("typeCombo");
        QCOMPARE(areas->currentText(), QStringLiteral("1공구"));
        QCOMPARE(areas->count(), 2);
        QStringList typeNames;
        for (int i = 0; i < types->count(); ++i)
            typeNames << types->itemText(i);
        QCOMPARE(typeNames, (QStringList{"All", "변형률계", "하중계", "지중경사계"}));
        QCOMPARE(f.view->findChild<QDateEdit*>("endDateEdit")->date(), QDate::currentDate());
        QCOMPARE(f.view->findChild<QDateEdit*>("startDateEdit")->date(), QDate::currentDate().addDays(-7));
        QVERIFY(f.window.dialogs().messages.isEmpty());
    }

    void searches_data() {
        QTest::addColumn<Search>("search");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QList<QStringList>>("rows");
        const QStringList all = {"날짜", "하중계 [1]", "LC 1 \"3\"", "INC Xx-1", "INC Xx-1", "Z9999990"};
        QTest::newRow("All: every column in code order, the whole first day and the next midnight")
            << Search{} << all
            << QList<QStringList>{{"2026-03-01", "4.000", "2.000", "3.000", "1.250", "5.000"},
                                  {"2026-03-01 12:00:00", "4.000", "", "3.000", "1.500", "5.000"},
                                  {"2026-03-02", "4.000", "2.000", "3.000", "1.750", "5.000"}};
        Search inclinometer;
        inclinometer.type = "지중경사계";
        QTest::newRow("inclinometer: Y channel named from X, lower-case x kept")
            << inclinometer << QStringList{"날짜", "INC Xx-1", "INC Yx-1"}
            << QList<QStringList>{{"2026-03-01", "3.000", "1.250"},
                                  {"2026-03-01 12:00:00", "3.000", "1.500"},
                                  {"2026-03-02", "3.000", "1.750"}};
        Search loadCell;
        loadCell.type = "하중계";
        loadCell.end = QDate(2026, 3, 2);
        QTest::newRow("load cell: names with blanks, quotes and a closing bracket")
            << loadCell << QStringList{"날짜", "하중계 [1]", "LC 1 \"3\""}
            << QList<QStringList>{{"2026-03-01", "4.000", "2.000"},
                                  {"2026-03-01 12:00:00", "4.000", ""},
                                  {"2026-03-02", "4.000", "2.000"},
                                  {"2026-03-02 00:00:01", "8.000", "8.000"}};
        Search empty;
        empty.start = empty.end = QDate(2025, 1, 1);
        QTest::newRow("empty period keeps the columns") << empty << all << QList<QStringList>{};
        Search raw;
        raw.raw = true;
        QTest::newRow("raw data") << raw << all
                                  << QList<QStringList>{{"2026-03-01 06:00:00", "104.000", "102.000",
                                                         "103.000", "101.000", "105.000"}};
    }
    void searches() {
        QFETCH(Search, search);
        QFETCH(QStringList, headings);
        QFETCH(QList<QStringList>, rows);
        Fixture f;
        f.search(search);
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(::headings(f.grid()), headings);
        QCOMPARE(f.grid().rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(rowTexts(f.grid(), r), rows.at(r));
        if (!rows.isEmpty()) // the newest reading is current
            QCOMPARE(f.view->findChild<QTableView*>("resultGrid")->currentIndex().row(), rows.size() - 1);
    }

    void refusesSearches_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("type");
        QTest::newRow("type without columns") << "1공구"
                                              << "변형률계";
        QTest::newRow("table without sensor columns") << "2공구"
                                                      << "All";
    }
    void refusesSearches() {
        QFETCH(QString, area);
        QFETCH(QString, type);
        Fixture f;
        f.search(Search{});
        QVERIFY(f.grid().columnCount() > 0);
        Search s;
        s.area = area;
        s.type = type;
        f.search(s);
        QCOMPARE(f.window.dialogs().messages, QStringList{kNotInstalled});
        QCOMPARE(f.grid().columnCount(), 0); // the previous result is no longer shown
    }

    // A period that ends before it starts is refused with a word, and the shown result stays.
    void startAfterEndIsRefused() {
        Fixture f;
        f.search(Search{});
        QCOMPARE(f.grid().rowCount(), 3);
        Search reversed;
        reversed.start = QDate(2026, 3, 2);
        reversed.end = QDate(2026, 3, 1);
        reversed.type = "하중계";
        f.search(reversed);
        QCOMPARE(f.window.dialogs().messages, QStringList{kStartAfterEnd});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.grid().rowCount(), 3);
        QCOMPARE(f.grid().columnCount(), 6);
    }

    void searchNeedsLogin() {
        TestSite site;
        fillSite(site);
        TestMainWindow window;
        auto* view = qobject_cast<DataSearchWindow*>(window.main().openDataSearch());
        QVERIFY(view);
        QCOMPARE(window.dialogs().messages,
                 QStringList{QStringLiteral("시스템 데이터 베이스에 연결 되어 있지 않습니다.")});
        QCOMPARE(view->findChild<QComboBox*>("areaCombo")->count(), 0);
        window.dialogs().clear();
        view->search();
        QCOMPARE(window.dialogs().messages, QStringList{QStringLiteral("로그인 되어 있지 않습니다.")});
        QVERIFY(window.dialogs().errors.isEmpty());
    }

    void panelFollowsTheFocusedColumn() {
        Fixture f;
        f.search(Search{});
        const QStringList cleared(5, QString());
        QCOMPARE(f.panel(), cleared);
        f.focusColumn(1);
        QCOMPARE(f.panel(), (QStringList{"1공구", "홀 지정없음", "하중계", "통합", "하중계 [1]"}));
        f.focusColumn(2);
        QCOMPARE(f.panel(), (QStringList{"1공구", "홀 지정없음", "하중계", "3 포트", "LC 1 \"3\""}));
        f.focusColumn(3);
        QCOMPARE(f.panel(), (QStringList{"1공구", "1번 홀", "지중경사계", "X축", "INC Xx-1"}));
        // Two columns share a heading; the panel follows the column's own code.
        f.focusColumn(4);
        QCOMPARE(f.panel(), (QStringList{"1공구", "1번 홀", "지중경사계", "Y축", "INC Xx-1"}));
        f.focusColumn(5);
        QCOMPARE(f.panel(),
                 (QStringList{"지역정보 오류", "홀 지정없음", "센서타입 오류", "통합", "Z9999990"}));
        f.focusColumn(0); // 날짜 leaves the panel as it is
        QCOMPARE(f.panel(),
                 (QStringList{"지역정보 오류", "홀 지정없음", "센서타입 오류", "통합", "Z9999990"}));
        f.search(Search{});
        QCOMPARE(f.panel(), cleared);
        QVERIFY(f.window.dialogs().errors.isEmpty());
    }

    void exportsTheResult_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("writtenName");
        QTest::newRow("xlsx") << "Data.xlsx"
                              << "Data.xlsx";
        QTest::newRow("xls") << "Data.xls"
                             << "Data.xls";
        // The dialog opens with "Excel 통합문서 (*.xlsx)" chosen.
        QTest::newRow("no ending typed") << "Data"
                                         << "Data.xlsx";
    }
    void exportsTheResult() {
        QFETCH(QString, fileName);
        QFETCH(QString, writtenName);
        Fixture f;
        Search s;
        s.end = QDate(2026, 3, 2);
        f.search(s);
        QTemporaryDir out;
        f.window.dialogs().saveAnswers.push_back(out.filePath(fileName));
        f.clickExport();
        const QString path = out.filePath(writtenName);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{writtenName});
        QCOMPARE(f.window.dialogs().saveTitles, QStringList{QStringLiteral("데이터 저장")});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.window.dialogs().messages, QStringList{kSaved});

        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("1공구 All"));
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[0].rows[0], (QStringList{"s:날짜", "s:하중계 [1]", "s:LC 1 \"3\"", "s:INC Xx-1",
                                                 "s:INC Xx-1", "s:Z9999990"}));
        QCOMPARE(sheets[0].rows[1],
                 (QStringList{"d:2026-03-01 00:00:00", "n:4.0", "n:2.0", "n:3.0", "n:1.25", "n:5.0"}));
        QCOMPARE(sheets[0].rows[2],
                 (QStringList{"d:2026-03-01 12:00:00", "n:4.0", "", "n:3.0", "n:1.5", "n:5.0"}));
        QCOMPARE(sheets[0].rows[4],
                 (QStringList{"d:2026-03-02 00:00:01", "n:8.0", "n:8.0", "n:8.0", "n:8.0", "n:8.0"}));
    }

    // A result read from the raw data looks like a converted one; the window's title says which it is.
    void rawResultIsNamedInTheTitle() {
        Fixture f;
        auto* frame = qobject_cast<QMdiSubWindow*>(f.view->parentWidget());
        QVERIFY(frame);
        Search raw;
        raw.raw = true;
        f.search(raw);
        QCOMPARE(f.grid().rowCount(), 1);
        QCOMPARE(frame->windowTitle(), QStringLiteral("데이터 보기 (Raw)"));
        f.search(Search{});
        QCOMPARE(frame->windowTitle(), QStringLiteral("데이터 보기"));
        f.search(raw);
        Search refused = raw;
        refused.type = "변형률계";
        f.search(refused); // no result is shown any more
        QCOMPARE(frame->windowTitle(), QStringLiteral("데이터 보기"));
    }

    // Ctrl+C in the grid puts the selected cells on the clipboard as tab-separated lines, in the order the
    // columns are shown; a cell inside the block that is not selected stays empty.
    void copiesSelectedCells_data() {
        QTest::addColumn<QList<QRect>>("blocks"); // model columns x, rows y
        QTest::addColumn<bool>("swapFirstChannels");
        QTest::addColumn<QString>("text");
        QTest::newRow("one cell") << QList<QRect>{QRect(1, 0, 1, 1)} << false << "4.000";
        QTest::newRow("a block with the date and an empty reading")
            << QList<QRect>{QRect(0, 0, 3, 2)} << false
            << "2026-03-01\t4.000\t2.000\n2026-03-01 12:00:00\t4.000\t";
        QTest::newRow("two blocks apart")
            << QList<QRect>{QRect(0, 0, 1, 1), QRect(4, 2, 1, 1)} << false << "2026-03-01\t\n\t1.750";
        QTest::newRow("moved columns copy as shown")
            << QList<QRect>{QRect(1, 2, 2, 1)} << true << "2.000\t4.000";
    }
    void copiesSelectedCells() {
        QFETCH(QList<QRect>, blocks);
        QFETCH(bool, swapFirstChannels);
        QFETCH(QString, text);
        Fixture f;
        f.search(Search{});
        auto* table = f.view->findChild<QTableView*>("resultGrid");
        if (swapFirstChannels)
            table->horizontalHeader()->moveSection(2, 1);
        QItemSelection selection;
        for (const QRect& block : blocks)
            selection.select(f.grid().index(block.top(), block.left()),
                             f.grid().index(block.bottom(), block.right()));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        QGuiApplication::clipboard()->clear();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // The sheet is named from the search that filled the grid, not from lists changed since.
    void sheetNamedFromTheShownSearch_data() {
        QTest::addColumn<Search>("search");
        QTest::addColumn<QString>("sheetName");
        Search loadCell;
        loadCell.type = "하중계";
        QTest::newRow("converted") << loadCell << "1공구 하중계";
        loadCell.raw = true;
        QTest::newRow("raw") << loadCell << "1공구 하중계 (Raw)";
    }
    void sheetNamedFromTheShownSearch() {
        QFETCH(Search, search);
        QFETCH(QString, sheetName);
        Fixture f;
        f.search(search);
        f.view->findChild<QComboBox*>("areaCombo")->setCurrentText("2공구");
        f.view->findChild<QComboBox*>("typeCombo")->setCurrentText("지중경사계");
        f.view->findChild<QCheckBox*>("rawDataCheck")->setChecked(!search.raw);
        QTemporaryDir out;
        const QString path = out.filePath("Data.xlsx");
        f.window.dialogs().saveAnswers.push_back(path);
        f.clickExport();
        QCOMPARE(f.window.dialogs().messages, QStringList{kSaved});
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, sheetName);
    }

    void exportCancelledOrFailing() {
        Fixture f;
        f.search(Search{});
        QTemporaryDir out;
        // Cancelled in the dialog: nothing written, nothing said.
        f.clickExport();
        QVERIFY(f.window.dialogs().messages.isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());
        // A folder that does not exist: the worker's failure is reported, no confirmation.
        f.window.dialogs().saveAnswers.push_back(out.filePath("missing/Data.xlsx"));
        f.clickExport();
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QVERIFY2(f.window.dialogs().errors[0].startsWith(QStringLiteral("엑셀 파일을 저장하지 못했습니다.")),
                 qPrintable(f.window.dialogs().errors[0]));
        QVERIFY(f.window.dialogs().messages.isEmpty());
    }

    // Without a result there is nothing to save: the user learns it before choosing a file, also after a
    // refused search has taken the previous result away.
    void exportWithoutResultSaysSoBeforeTheFileDialog() {
        Fixture f;
        QTemporaryDir out;
        f.window.dialogs().saveAnswers.push_back(out.filePath("Data.xlsx"));
        f.clickExport();
        QCOMPARE(f.window.dialogs().errors, QStringList{kNothingToSave});
        QCOMPARE(f.window.dialogs().saveTitles, QStringList{});

        f.search(Search{});
        Search refused;
        refused.type = "변형률계";
        f.search(refused);
        f.window.dialogs().clear();
        f.clickExport();
        QCOMPARE(f.window.dialogs().errors, QStringList{kNothingToSave});
        QCOMPARE(f.window.dialogs().saveTitles, QStringList{});
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // A search that waits on its database shows that it works and gives the window back at once on
    // "취소"; what the abandoned worker still does never reaches the grid, and the next search runs.
    void searchCancelledWhileItWaits() {
        Fixture f;
        HeldReads stall(f.window, f.site.folder(), QStringLiteral("Area_A"));
        QSignalSpy ended(&f.view->searchRunner(), &TaskRunner::workerEnded);
        f.startSearch(Search{});
        QVERIFY(f.view->isBusy());
        QVERIFY(!f.view->findChild<QWidget*>("workBar")->isHidden());
        QVERIFY(f.view->findChild<QPushButton*>("cancelButton")->isEnabled());
        f.clickCancel();
        QVERIFY(!f.view->isBusy());
        QVERIFY(f.view->findChild<QWidget*>("workBar")->isHidden());
        QVERIFY(!f.view->findChild<QPushButton*>("cancelButton")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        stall.release();
        QCOMPARE(f.grid().rowCount(), 0);
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.window.dialogs().errors, QStringList{});

        f.search(Search{});
        QCOMPARE(f.grid().rowCount(), 3);
    }

    // A search started while one runs replaces it: only the newest result is ever shown, also when the
    // one before ends later.
    void newSearchReplacesTheRunningOne() {
        Fixture f;
        auto* frame = qobject_cast<QMdiSubWindow*>(f.view->parentWidget());
        QSignalSpy ended(&f.view->searchRunner(), &TaskRunner::workerEnded);
        Search raw;
        raw.raw = true;
        f.startSearch(raw);
        f.search(Search{});
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(f.grid().rowCount(), 3);
        QCOMPARE(rowTexts(f.grid(), 0).first(), QStringLiteral("2026-03-01"));
        QCOMPARE(frame->windowTitle(), QStringLiteral("데이터 보기"));
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
    }

    // A statement failing on the worker comes back as the window's error report, once, with no result.
    void searchFailureOnTheWorkerIsReported() {
        Fixture f;
        f.search(Search{});
        f.site.exec("ST_Data", {"DROP TABLE Area_A"});
        f.search(Search{});
        QCOMPARE(f.window.dialogs().errors.size(), 1);
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.grid().rowCount(), 0);
        QVERIFY(!f.view->isBusy());
    }

    // "취소" during an export cancels it and gives the window back at once. What a cancelled export
    // leaves on disk is the export task's own contract (tests/work).
    void exportCancelGivesTheWindowBack() {
        Fixture f;
        f.search(Search{});
        QVERIFY(f.grid().rowCount() > 0);
        QTemporaryDir out;
        const QString path = out.filePath("Data.xlsx");
        f.window.dialogs().saveAnswers.push_back(path);
        // The worker waits until "취소" has been clicked, however fast it would write.
        auto clicked = std::make_shared<QSemaphore>();
        f.view->exportRunner().setBeforeWork([clicked] { clicked->acquire(); });
        QSignalSpy ended(&f.view->exportRunner(), &TaskRunner::workerEnded);
        f.startExport();
        QVERIFY(f.view->isBusy());
        QVERIFY(!f.view->findChild<QPushButton*>("searchButton")->isEnabled());
        f.clickCancel();
        clicked->release();
        QVERIFY(!f.view->isBusy());
        QVERIFY(f.view->findChild<QPushButton*>("searchButton")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(ended.at(0).at(1).value<TaskOutcome>(), TaskOutcome::Cancelled);
        QCOMPARE(f.window.dialogs().messages, QStringList{});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
    }

    // Periods are whole days of the wall clock: a day whose midnight the local clock skips is searched
    // whole, and so is a period that ends on the last day the date boxes allow.
    void periodsAroundASkippedMidnightAndTheLastDay_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("rows");
        // Every half hour from 2024-03-30 00:00 to 2024-04-01 00:00; Beirut skips 2024-03-31 00:00.
        QTest::newRow("the day before") << QDate(2024, 3, 30) << QDate(2024, 3, 30) << 49;
        QTest::newRow("the day whose midnight is skipped") << QDate(2024, 3, 31) << QDate(2024, 3, 31) << 49;
        QTest::newRow("both days") << QDate(2024, 3, 29) << QDate(2024, 3, 31) << 97;
        // With the five readings of 2026 the fixture holds.
        QTest::newRow("up to the last day of the date box")
            << QDate(2024, 3, 30) << QDate(9999, 12, 31) << 102;
    }
    void periodsAroundASkippedMidnightAndTheLastDay() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, rows);
        if (!ScopedTimeZone::canSet("Asia/Beirut"))
            QSKIP(ScopedTimeZone::skipReason);
        const ScopedTimeZone beirut("Asia/Beirut");
        Fixture f;
        QStringList inserts;
        const QDateTime first(QDate(2024, 3, 30), QTime(0, 0), Qt::UTC);
        for (int half = 0; half <= 96; ++half)
            inserts << QStringLiteral("INSERT INTO Area_A (날짜, A0801010) VALUES ('%1', %2)")
                           .arg(first.addSecs(half * 1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                           .arg(half);
        f.site.exec("ST_Data", inserts);
        Search s;
        s.start = start;
        s.end = end;
        f.search(s);
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.grid().rowCount(), rows);
    }

    // "취소" that comes when the finished file has already replaced the old one cannot undo it: the window
    // says that the file was saved rather than nothing.
    void cancelAfterTheFileWasReplacedSaysSaved() {
        Fixture f;
        f.search(Search{});
        QTemporaryDir out;
        const QString path = out.filePath("Data.xls");
        const QByteArray before("the workbook of yesterday");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        f.window.dialogs().saveAnswers.push_back(path);
        QSignalSpy ended(&f.view->exportRunner(), &TaskRunner::workerEnded);
        f.startExport();
        // Without handling events, so the window still waits when the worker has replaced the file.
        QDeadlineTimer deadline(90000); // a bound, not a measure: a loaded machine under Wine is slow
        while ((contentOf(path) == before || filesIn(out.path()).size() != 1) && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(contentOf(path) != before);
        QVERIFY(f.view->isBusy());
        f.clickCancel();
        QVERIFY(!f.view->isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(f.window.dialogs().messages, QStringList{kSaved});
        QCOMPARE(f.window.dialogs().errors, QStringList{});
    }

    // Reading times are wall-clock times: a reading in the hour that the local clock skips in spring keeps
    // its date in the grid and in the workbook.
    void readingInASkippedHourKeepsItsDate() {
        const ScopedTimeZone newYork("America/New_York");
        Fixture f;
        f.site.exec("ST_Data", {"INSERT INTO Area_A VALUES ('2026-03-08 02:30:00', 1, 2, 3, 4, 5)"});
        Search s;
        s.start = s.end = QDate(2026, 3, 8);
        f.search(s);
        QCOMPARE(f.window.dialogs().errors, QStringList{});
        QCOMPARE(f.grid().rowCount(), 1);
        QCOMPARE(rowTexts(f.grid(), 0).first(), QStringLiteral("2026-03-08 02:30:00"));
        QTemporaryDir out;
        const QString path = out.filePath("Data.xlsx");
        f.window.dialogs().saveAnswers.push_back(path);
        f.clickExport();
        QCOMPARE(f.window.dialogs().messages, QStringList{kSaved});
        QString error;
        const QList<readback::Sheet> sheets = readback::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.value(0).rows.value(1).value(0), QStringLiteral("d:2026-03-08 02:30:00"));
    }
};

QTEST_MAIN(DataViewTest)
#include "test_dataview.moc"
