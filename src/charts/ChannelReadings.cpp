/*
 * Holds the chart's readings per area letter for the current period and builds, runs and stores
 * the statements that fetch missing channels. readOf decides on the caller's thread what to read,
 * read runs it on any connection and orders whole-history rows by time, and the two store
 * overloads keep raw columns or prebuilt series. Channels of one area point at a shared time
 * column whenever a new read's times equal the held ones. columns chains missing, readOf, read and
 * store on the calling thread for callers that need the data at once.
 */
#include "charts/ChannelReadings.h"
#include "core/DateTimeText.h"

#include "data/AreaLetters.h"
#include "data/ColumnReader.h"
#include "data/SqlDialect.h"
#include "data/Statements.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <QDateTime>

namespace {

// Time order with the rows without a readable time in front, as an ORDER BY puts NULLs.
bool earlier(double a, double b) {
    // A NaN time sorts before every real time, and two NaNs are equivalent, so stable order keeps
    // their row order.
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

} // namespace

void putInTimeOrder(ReadingColumns& read) {
    // Rows already in order return at once, leaving every column untouched.
    if (std::is_sorted(read.times.begin(), read.times.end(), earlier))
        return;
    // Sorts row indices rather than rows so the same permutation can be applied to the times and
    // to every value column.
    std::vector<std::size_t> order(read.times.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return earlier(read.times[a], read.times[b]); });
    // Builds a new column with the rows in sorted order; e.g. times 3, NaN, 1 give order 1, 2, 0
    // and times NaN, 1, 3.
    auto permuted = [&](const std::vector<double>& column) {
        std::vector<double> result;
        result.reserve(column.size());
        for (std::size_t i : order)
            result.push_back(column[i]);
        return result;
    };
    read.times = permuted(read.times);
    for (auto& column : read.values)
        column = permuted(column);
}

void ChannelReadings::setPeriod(std::optional<std::pair<QDate, QDate>> days) {
    period_ = days;
    // Everything held belongs to the old period, so all areas are dropped.
    areas_.clear();
}

void ChannelReadings::forgetArea(const QString& letter) {
    areas_.erase(letter);
}

bool ChannelReadings::holds(const QString& letter, const QString& code) const {
    const auto area = areas_.find(letter);
    return area != areas_.end() && area->second.channels.count(code) != 0;
}

QStringList ChannelReadings::missing(const QString& letter, const QStringList& codes) const {
    QStringList result;
    for (const QString& code : codes)
        if (!holds(letter, code) && !result.contains(code))
            result << code;
    return result;
}

ChannelReadings::AreaRead ChannelReadings::readOf(const SqlDialect& dialect, const QString& letter,
                                                  const QStringList& codes) const {
    AreaRead read;
    read.letter = letter;
    read.codes = codes;
    if (const auto area = areas_.find(letter); area != areas_.end())
        read.heldTimes = area->second.times;
    const QString table = areaTableName(letter);
    if (period_) {
        // The end day is included up to the following midnight.
        const auto [start, end] = wallClockDays(period_->first, period_->second);
        read.statement = Statements::channelPeriod(dialect, table, codes);
        read.parameters = {{QStringLiteral(":STDate"), dialect.dateTimeParameter(start)},
                           {QStringLiteral(":EDDate"), dialect.dateTimeParameter(end)}};
    } else {
        read.statement = Statements::channelHistory(dialect, table, codes);
        // Only the whole-history statement asks for time ordering; a period read is not reordered
        // here.
        read.putInOrder = true;
    }
    return read;
}

ReadingColumns ChannelReadings::read(const QSqlDatabase& db, const AreaRead& read) {
    ReadingColumns result = readReadingColumns(db, read.statement, read.parameters);
    if (read.putInOrder)
        putInTimeOrder(result);
    return result;
}

void ChannelReadings::store(const QString& letter, const QStringList& codes, ReadingColumns read) {
    // Creates the area on first store.
    Area& area = areas_[letter];
    // Series of one area share one time column while the table has not grown in between.
    if (!area.times || area.times->size() != read.times.size() || *area.times != read.times)
        area.times = std::make_shared<const std::vector<double>>(std::move(read.times));
    // Stops at the shorter of codes and value columns, so extra entries on either side are
    // ignored.
    for (int c = 0; c < codes.size() && std::size_t(c) < read.values.size(); ++c)
        area.channels[codes[c]] = {
            area.times, std::make_shared<const std::vector<double>>(std::move(read.values[std::size_t(c)])),
            nullptr};
}

void ChannelReadings::store(const QString& letter, const QStringList& codes,
                            const std::vector<std::shared_ptr<const SeriesData>>& series) {
    Area& area = areas_[letter];
    for (int c = 0; c < codes.size() && std::size_t(c) < series.size(); ++c) {
        const std::shared_ptr<const SeriesData>& s = series[std::size_t(c)];
        // The stored column reuses the series' own keys and values, so it holds no second copy.
        area.channels[codes[c]] = {s->keys(), s->values(), s};
    }
    // The area's time column becomes that of the first series, for the next read to compare
    // against.
    if (!series.empty())
        area.times = series.front()->keys();
}

ChannelReadings::Column ChannelReadings::column(const QString& letter, const QString& code) const {
    const auto area = areas_.find(letter);
    // An unknown area or channel yields a Column with null pointers.
    if (area == areas_.end())
        return {};
    const auto channel = area->second.channels.find(code);
    return channel == area->second.channels.end() ? Column{} : channel->second;
}

std::vector<ChannelReadings::Column> ChannelReadings::columns(const QSqlDatabase& db,
                                                              const SqlDialect& dialect,
                                                              const QString& letter,
                                                              const QStringList& codes) {
    const QStringList toRead = missing(letter, codes);
    // All missing channels of the area go out in one statement.
    if (!toRead.isEmpty())
        store(letter, toRead, read(db, readOf(dialect, letter, toRead)));
    std::vector<Column> result;
    // The result follows the order of codes, duplicates included.
    for (const QString& code : codes)
        result.push_back(column(letter, code));
    return result;
}
