#pragma once

#include "charts/ChannelReadings.h"
#include "charts/ChannelReadTask.h"
#include "data/AreaLetters.h"

#include <array>
#include <QStringList>
#include <vector>

class SqlDialect;

// What the chart window reads and when, without widgets: the channels the user wants shown per area,
// the readings held for them, and the one read under way. Ticks made while a read runs are read after it;
// an area whose readings are forgotten while its read runs does not keep that read's columns; a read that
// fails takes its channels off the wanted list (they stay without their series, as the tree shows).
class ChannelReadPlan {
public:
    ChannelReadings& readings() { return readings_; }
    const ChannelReadings& readings() const { return readings_; }

    void want(int area, const QString& code);
    void unwant(int area, const QString& code);
    const QStringList& wanted(int area) const { return wanted_[std::size_t(area)]; }

    // The area's readings are read afresh the next time one of its channels is wanted; the read under way
    // keeps nothing for it.
    void forgetArea(int area);
    // A new period: nothing is wanted or read any more.
    void clearWanted();

    // Whether a wanted channel is not held yet.
    bool hasMissing() const;
    // The reads of every wanted channel not held, one per area, noted as the read under way; empty when
    // every wanted channel is held.
    std::vector<ChannelReadings::AreaRead> startReads(const SqlDialect& dialect);
    // Keeps what the read under way brought, except for areas forgotten since it started.
    void finishReads(std::vector<ChannelReadTask::AreaResult> results);
    // The read under way failed: its channels are no longer wanted; the others still are.
    void dropFailedReads();

private:
    ChannelReadings readings_;
    std::array<QStringList, kAreaCount> wanted_;
    std::array<QStringList, kAreaCount> requested_;
    // How often each area's readings were forgotten; the counts when the read under way started.
    std::array<quint64, kAreaCount> forgotten_{};
    std::array<quint64, kAreaCount> forgottenAtStart_{};
};
