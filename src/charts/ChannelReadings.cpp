#include "charts/ChannelReadings.h"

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
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

} // namespace

void putInTimeOrder(ReadingColumns& read) {
    if (std::is_sorted(read.times.begin(), read.times.end(), earlier))
        return;
    std::vector<std::size_t> order(read.times.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return earlier(read.times[a], read.times[b]); });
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
    areas_.clear();
}

void ChannelReadings::forgetArea(const QString& letter) {
    areas_.erase(letter);
}

std::vector<ChannelReadings::Column> ChannelReadings::columns(const QSqlDatabase& db,
                                                              const SqlDialect& dialect,
                                                              const QString& letter,
                                                              const QStringList& codes) {
    Area& area = areas_[letter];
    QStringList missing;
    for (const QString& code : codes)
        if (!area.channels.count(code) && !missing.contains(code))
            missing << code;

    if (!missing.isEmpty()) {
        const QString table = areaTableName(letter);
        ReadingColumns read;
        if (period_) {
            // The end day is included up to the following midnight.
            const QDateTime start(period_->first, QTime(0, 0));
            const QDateTime end(period_->second.addDays(1), QTime(0, 0));
            read = readReadingColumns(db, Statements::channelPeriod(dialect, table, missing),
                                      {{QStringLiteral(":STDate"), dialect.dateTimeParameter(start)},
                                       {QStringLiteral(":EDDate"), dialect.dateTimeParameter(end)}});
        } else {
            read = readReadingColumns(db, Statements::channelHistory(dialect, table, missing));
            putInTimeOrder(read);
        }
        // Series of one area share one time column while the table has not grown in between.
        if (!area.times || area.times->size() != read.times.size() || *area.times != read.times)
            area.times = std::make_shared<const std::vector<double>>(std::move(read.times));
        for (int c = 0; c < missing.size(); ++c)
            area.channels[missing[c]] = {area.times, std::make_shared<const std::vector<double>>(
                                                         std::move(read.values[std::size_t(c)]))};
    }

    std::vector<Column> result;
    for (const QString& code : codes)
        result.push_back(area.channels[code]);
    return result;
}
