#include "charts/SensorChartWindow.h"
#include "client/ClientContext.h"
#include "client/LevelDialog.h"
#include "demo/DemoSite.h"
#include "levels/LevelSettings.h"
#include "plot/ColorBand.h"
#include "shell/MainWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TestSite.h"

#include <cmath>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

// Nodes of the fixed sensor tree: strain gauge C01 (type 03, Limit 200) and water level W1 of C (type
// 05, Limit 3).
constexpr int kStrainC01 = 11;
constexpr int kWaterC01 = 18;

[[nodiscard]] bool settled(const SensorChartWindow& view) {
    return QTest::qWaitFor([&] { return !view.isReading(); }, 20000);
}

// The level lines drawn, as (name, upper level) pairs in ascending level order.
QList<QPair<QString, double>> linesOf(const SensorChartWindow& view) {
    QList<QPair<QString, double>> lines;
    for (const ColorBand* band : view.levelLines()) {
        if (band->end() != -band->start())
            return {{QStringLiteral("asymmetric"), band->start()}};
        // Each line says what it is and where: "경보 150" above, "경보 -150" below.
        const QString name = band->objectName() == QLatin1String("alarmLevelLine") ? QStringLiteral("경보 ")
                                                                                   : QStringLiteral("주의 ");
        if (band->startLabel() != name + QString::number(band->start()) ||
            band->endLabel() != name + QString::number(band->end()))
            return {{band->startLabel() + QLatin1Char('/') + band->endLabel(), band->start()}};
        // 80 % of a level is not always a whole binary number: compare to a millionth.
        lines.append({band->objectName(), std::round(band->start() * 1e6) / 1e6});
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return lines;
}

} // namespace

class ChartLevelsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir siteDir_;

private slots:
    void initTestCase() {
        DemoSiteOptions options;
        options.folder = siteDir_.path();
        options.days = 2;
        options.end = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
        QString error;
        QVERIFY2(writeDemoSite(options, &error), qPrintable(error));
    }

    // Each ticked channel's alert and alarm levels are drawn at +level and -level; channels sharing
    // levels share their lines; the draggable limit band stays as it was.
    void tickedChannelsDrawTheirLevels() {
        TestMainWindow main;
        QFile file(levelSettingsPath(main.chartSettingsPath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Alarm Levels]\nC0311011.Alarm=150\n");
        file.close();
        main.connect(siteDir_.path());
        auto* view = new SensorChartWindow(main.context());
        main.main().addView(view);
        QVERIFY(view->start());
        QVERIFY(settled(*view)); // the opening reads are in
        const double bandStart = view->limitBand()->start();

        view->node(kStrainC01)->setCheckState(0, Qt::Checked);
        QVERIFY(settled(*view));
        using Lines = QList<QPair<QString, double>>;
        QCOMPARE(linesOf(*view), (Lines{{"alertLevelLine", 120.0}, {"alarmLevelLine", 150.0}}));

        view->node(kWaterC01)->setCheckState(0, Qt::Checked);
        QVERIFY(settled(*view));
        QCOMPARE(linesOf(*view), (Lines{{"alertLevelLine", 8.8},
                                        {"alarmLevelLine", 11.0},
                                        {"alertLevelLine", 120.0},
                                        {"alarmLevelLine", 150.0}}));

        // New levels redraw the lines at once.
        LevelSettings settings;
        settings.levels.types[5] = {1.0, 2.0};
        QString error;
        QVERIFY2(main.context().levelBook().replace(settings, &error), qPrintable(error));
        QCOMPARE(linesOf(*view), (Lines{{"alertLevelLine", 1.0},
                                        {"alarmLevelLine", 2.0},
                                        {"alertLevelLine", 160.0},
                                        {"alarmLevelLine", 200.0}}));

        // Alarm, alert and the limit band each have a stroke of their own.
        QSet<int> strokes{int(view->limitBand()->edgeStyle())};
        for (const ColorBand* band : view->levelLines())
            strokes.insert(int(band->edgeStyle()));
        QCOMPARE(strokes.size(), 3);

        view->node(kStrainC01)->setCheckState(0, Qt::Unchecked);
        view->node(kWaterC01)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(linesOf(*view), Lines{});
        QCOMPARE(view->limitBand()->start(), bandStart);
        QVERIFY(view->limitBand()->edgesDraggable());
        for (const ColorBand* band : view->levelLines())
            QVERIFY(!band->edgesDraggable());
        QCOMPARE(main.dialogs().errors, QStringList());
    }

    // The chart's level button offers the current channel for an override.
    void levelDialogOffersTheCurrentChannel() {
        TestMainWindow main;
        main.connect(siteDir_.path());
        auto* view = new SensorChartWindow(main.context());
        main.main().addView(view);
        QVERIFY(view->start());
        QVERIFY(settled(*view)); // the opening reads are in
        view->node(kStrainC01)->setCheckState(0, Qt::Checked);
        QVERIFY(settled(*view));
        QString offered;
        main.dialogs().dialogAnswers.push_back([&offered](QDialog& dialog) {
            offered = dialog.findChild<QLineEdit*>(QStringLiteral("channelCode"))->text();
            auto* levels = qobject_cast<LevelDialog*>(&dialog);
            levels->addChannel(offered);
            levels->typeAlarm()->setText(QStringLiteral("250"));
            return int(QDialog::Accepted);
        });
        view->findChild<QPushButton*>(QStringLiteral("editLevelsButton"))->click();
        QCOMPARE(offered, view->currentSensorCode());
        QVERIFY(offered.startsWith(QStringLiteral("C03")));
        // The dialog opened on the channel's type.
        QCOMPARE(main.context().levelBook().settings().levels.types.value(3).alarm,
                 std::optional<double>(250.0));
    }
};

QTEST_MAIN(ChartLevelsTest)
#include "test_chart_levels.moc"
