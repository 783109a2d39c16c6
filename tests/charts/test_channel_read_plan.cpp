#include "charts/ChannelReadPlan.h"
#include "data/SqlDialect.h"

#include <QtTest>

namespace {

constexpr int kA = 0;
constexpr int kC = 2;

// What a read brought for the codes of one area: one reading per channel.
ChannelReadTask::AreaResult resultOf(const ChannelReadings::AreaRead& read) {
    ReadingColumns columns;
    columns.times = {0.0};
    for (int c = 0; c < read.codes.size(); ++c) {
        columns.names << read.codes[c];
        columns.values.push_back({double(c)});
    }
    return {read.letter, read.codes, ChannelReadTask::seriesOf(std::move(columns))};
}

std::vector<ChannelReadTask::AreaResult> resultsOf(const std::vector<ChannelReadings::AreaRead>& reads) {
    std::vector<ChannelReadTask::AreaResult> results;
    for (const ChannelReadings::AreaRead& read : reads)
        results.push_back(resultOf(read));
    return results;
}

QStringList codesRead(const std::vector<ChannelReadings::AreaRead>& reads) {
    QStringList codes;
    for (const ChannelReadings::AreaRead& read : reads)
        codes << read.codes;
    return codes;
}

} // namespace

// The chart window's read scheduling, without a tree or a chart: one read at a time, what is ticked
// meanwhile read after it, forgotten areas and failed reads keep nothing.
class ChannelReadPlanTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatIsWantedAndNotHeldOnce() {
        const SqliteDialect dialect;
        ChannelReadPlan plan;
        plan.want(kA, QStringLiteral("A0511011"));
        plan.want(kA, QStringLiteral("A0511011"));
        plan.want(kC, QStringLiteral("C0311011"));
        QVERIFY(plan.hasMissing());
        const auto reads = plan.startReads(dialect);
        QCOMPARE(reads.size(), std::size_t(2)); // one statement per area
        QCOMPARE(codesRead(reads), (QStringList{"A0511011", "C0311011"}));
        plan.finishReads(resultsOf(reads));
        QVERIFY(!plan.hasMissing());
        QVERIFY(plan.readings().holds(QStringLiteral("A"), QStringLiteral("A0511011")));
        QVERIFY(plan.startReads(dialect).empty());
    }

    // Ticked while a read runs: read next, and only that.
    void whatIsTickedDuringAReadIsReadAfterIt() {
        const SqliteDialect dialect;
        ChannelReadPlan plan;
        plan.want(kC, QStringLiteral("C0311011"));
        const auto first = plan.startReads(dialect);
        plan.want(kC, QStringLiteral("C0311021"));
        plan.finishReads(resultsOf(first));
        QVERIFY(plan.hasMissing());
        QCOMPARE(codesRead(plan.startReads(dialect)), QStringList{"C0311021"});
    }

    // An area forgotten while its read runs keeps nothing of it; the other areas keep theirs.
    void aForgottenAreaKeepsNothingOfTheReadUnderWay() {
        const SqliteDialect dialect;
        ChannelReadPlan plan;
        plan.want(kA, QStringLiteral("A0511011"));
        plan.want(kC, QStringLiteral("C0311011"));
        const auto reads = plan.startReads(dialect);
        plan.forgetArea(kC);
        plan.finishReads(resultsOf(reads));
        QVERIFY(plan.readings().holds(QStringLiteral("A"), QStringLiteral("A0511011")));
        QVERIFY(!plan.readings().holds(QStringLiteral("C"), QStringLiteral("C0311011")));
        QCOMPARE(codesRead(plan.startReads(dialect)), QStringList{"C0311011"});
    }

    // A failed read takes its channels off the wanted list; what was ticked meanwhile is still read.
    void aFailedReadDropsOnlyItsChannels() {
        const SqliteDialect dialect;
        ChannelReadPlan plan;
        plan.want(kC, QStringLiteral("C0311011"));
        plan.startReads(dialect);
        plan.want(kC, QStringLiteral("C0311021"));
        plan.dropFailedReads();
        QCOMPARE(plan.wanted(kC), QStringList{"C0311021"});
        QCOMPARE(codesRead(plan.startReads(dialect)), QStringList{"C0311021"});
        plan.clearWanted();
        QVERIFY(!plan.hasMissing());
    }
};

QTEST_GUILESS_MAIN(ChannelReadPlanTest)
#include "test_channel_read_plan.moc"
