#include "client/LevelDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

QTableWidgetItem* channelCell(LevelDialog& dialog, const QString& code, int column) {
    QTableWidget* table = dialog.channelTable();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == code)
            return table->item(row, column);
    return nullptr;
}

} // namespace

class LevelDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Edits of several types, channel rows and the stale rule come back together; fields that hold no
    // positive number leave their level unset.
    void editsOfEveryPartComeBack() {
        LevelSettings start;
        start.levels.types[3] = {5.0, std::nullopt};
        start.levels.types[20] = {std::nullopt, 30.0};
        start.levels.channels[QStringLiteral("A2011011")] = {std::nullopt, 9.0};
        start.levels.channels[QStringLiteral("A2011012")] = {1.0, 2.0};
        LevelDialog dialog(
            start, {{3, QStringLiteral("변형률계"), 200}, {20, QStringLiteral("지중경사계"), 25}}, {});
        QCOMPARE(dialog.typeChoice()->currentText(), QStringLiteral("03 변형률계"));
        QCOMPARE(dialog.typeAlert()->text(), QStringLiteral("5"));
        QCOMPARE(dialog.typeAlarm()->placeholderText(), QStringLiteral("카탈로그 Limit 200"));
        dialog.typeAlarm()->setText(QStringLiteral("7"));

        dialog.typeChoice()->setCurrentIndex(1);
        QCOMPARE(dialog.typeAlarm()->text(), QStringLiteral("30"));
        QCOMPARE(dialog.typeAlert()->placeholderText(), QStringLiteral("경보 수준의 80 % (24)"));
        dialog.typeAlarm()->setText(QStringLiteral("-4")); // no level: the type falls back to the catalogue

        dialog.addChannel(QStringLiteral(" c0311011 "));
        dialog.addChannel(QStringLiteral("not a code"));
        dialog.addChannel(QStringLiteral("C0311021"));
        QCOMPARE(dialog.channelTable()->rowCount(), 4);
        channelCell(dialog, "C0311011", 1)->setText(QStringLiteral("150"));
        channelCell(dialog, "C0311021", 2)->setText(QStringLiteral("abc")); // stays unset: the row goes
        channelCell(dialog, "A2011011", 1)->setText(QStringLiteral("4"));
        dialog.channelTable()->selectRow(channelCell(dialog, "A2011012", 0)->row());
        dialog.removeSelectedChannels();

        dialog.staleFactor()->setValue(5);
        dialog.staleMinutes()->setText(QStringLiteral("45"));

        LevelSettings expected;
        expected.levels.types[3] = {5.0, 7.0};
        expected.levels.channels[QStringLiteral("A2011011")] = {4.0, 9.0};
        expected.levels.channels[QStringLiteral("C0311011")] = {150.0, std::nullopt};
        expected.freshness = {5.0, 45.0, 60.0};
        QCOMPARE(dialog.settings(), expected);
    }

    // The factor box holds one decimal between 1 and 1000 while the file takes any positive factor: a
    // factor it cannot show comes back unchanged when the box is not touched, and a factor the user
    // sets replaces it.
    void staleFactorTheBoxCannotShowIsKept_data() {
        QTest::addColumn<double>("stored");
        QTest::newRow("below the box") << 0.5;
        QTest::newRow("two decimals") << 2.25;
        QTest::newRow("above the box") << 5000.0;
        QTest::newRow("one the box shows") << 3.0;
    }
    void staleFactorTheBoxCannotShowIsKept() {
        QFETCH(double, stored);
        LevelSettings start;
        start.freshness.factor = stored;
        {
            LevelDialog dialog(start, {{3, QStringLiteral("변형률계"), 200}}, {});
            QCOMPARE(dialog.settings(), start);
            auto* note = dialog.findChild<QLabel*>(QStringLiteral("staleFactorNote"));
            QVERIFY(note);
            QCOMPARE(note->isVisibleTo(&dialog), stored != 3.0);
        }
        LevelDialog dialog(start, {{3, QStringLiteral("변형률계"), 200}}, {});
        dialog.staleFactor()->setValue(dialog.staleFactor()->value() == 7.0 ? 8.0 : 7.0);
        QCOMPARE(dialog.settings().freshness.factor, dialog.staleFactor()->value());
    }
};

QTEST_MAIN(LevelDialogTest)
#include "test_level_dialog.moc"
