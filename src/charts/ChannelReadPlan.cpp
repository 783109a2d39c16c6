/*
 * Tracks per area the wanted channel codes, the codes sent off in the read under way, and a count
 * of how often each area was forgotten. startReads records what it asks for and snapshots the
 * counts; finishReads keeps only results whose area count did not change since, then clears the
 * requested lists; dropFailedReads instead removes those requested codes from the wanted lists.
 */
#include "charts/ChannelReadPlan.h"

void ChannelReadPlan::want(int area, const QString& code) {
    // Wanted codes stay unique, so wanting a channel twice reads it once.
    QStringList& wanted = wanted_[std::size_t(area)];
    if (!wanted.contains(code))
        wanted << code;
}

void ChannelReadPlan::unwant(int area, const QString& code) {
    wanted_[std::size_t(area)].removeAll(code);
}

void ChannelReadPlan::forgetArea(int area) {
    readings_.forgetArea(areaLetter(area));
    // The counter lets finishReads tell that this area changed while a read ran.
    ++forgotten_[std::size_t(area)];
}

void ChannelReadPlan::clearWanted() {
    for (int area = 0; area < kAreaCount; ++area) {
        wanted_[std::size_t(area)].clear();
        requested_[std::size_t(area)].clear();
    }
}

bool ChannelReadPlan::hasMissing() const {
    for (int area = 0; area < kAreaCount; ++area)
        if (!readings_.missing(areaLetter(area), wanted_[std::size_t(area)]).isEmpty())
            return true;
    return false;
}

std::vector<ChannelReadings::AreaRead> ChannelReadPlan::startReads(const SqlDialect& dialect) {
    std::vector<ChannelReadings::AreaRead> reads;
    for (int area = 0; area < kAreaCount; ++area) {
        const QString letter = areaLetter(area);
        const QStringList missing = readings_.missing(letter, wanted_[std::size_t(area)]);
        // Replaced even when empty, so requested_ always describes only the latest read started.
        requested_[std::size_t(area)] = missing;
        if (!missing.isEmpty())
            reads.push_back(readings_.readOf(dialect, letter, missing));
    }
    forgottenAtStart_ = forgotten_;
    return reads;
}

void ChannelReadPlan::finishReads(std::vector<ChannelReadTask::AreaResult> results) {
    for (ChannelReadTask::AreaResult& result : results) {
        const int area = areaOfCode(result.letter);
        // Unknown letters give a negative area and are skipped; an area forgotten once since the
        // read started has counts 1 and 0 and discards its result.
        if (area >= 0 && forgotten_[std::size_t(area)] == forgottenAtStart_[std::size_t(area)])
            readings_.store(result.letter, result.codes, result.series);
    }
    // Cleared so a dropFailedReads after a successful finish removes nothing.
    for (QStringList& requested : requested_)
        requested.clear();
}

void ChannelReadPlan::dropFailedReads() {
    for (int area = 0; area < kAreaCount; ++area) {
        // Only channels of the failed read leave the wanted list; codes wanted after it started
        // stay.
        for (const QString& code : requested_[std::size_t(area)])
            wanted_[std::size_t(area)].removeAll(code);
        requested_[std::size_t(area)].clear();
    }
}
