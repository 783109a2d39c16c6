#include "plot/SeriesData.h"

#include <algorithm>
#include <cmath>

SeriesData::Columns SeriesData::arrange(SeriesKind kind, DataColumn x, DataColumn y) {
    if (!x)
        x = std::make_shared<const std::vector<double>>();
    if (!y)
        y = std::make_shared<const std::vector<double>>();
    if (kind == SeriesKind::Time && x->size() == y->size())
        return {std::move(x), std::move(y)};
    // Horizontal-line series (or mismatched columns): own sorted copies keyed by the vertical value.
    const std::vector<double>& key = kind == SeriesKind::Time ? *x : *y;
    const std::vector<double>& value = kind == SeriesKind::Time ? *y : *x;
    const std::size_t n = std::min(key.size(), value.size());
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isnan(key[i]))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<double> k, v;
    k.reserve(order.size());
    v.reserve(order.size());
    for (const std::size_t i : order) {
        k.push_back(key[i]);
        v.push_back(value[i]);
    }
    return {std::make_shared<const std::vector<double>>(std::move(k)),
            std::make_shared<const std::vector<double>>(std::move(v))};
}

std::shared_ptr<const SeriesData> SeriesData::build(SeriesKind kind, DataColumn x, DataColumn y) {
    return std::make_shared<const SeriesData>(kind, arrange(kind, std::move(x), std::move(y)));
}

SeriesData::SeriesData(SeriesKind kind, Columns columns)
    : kind_(kind), keys_(std::move(columns.keys)), values_(std::move(columns.values)) {
    // The pyramids point into the values column, which this object keeps alive.
    MinMaxPyramid::buildWithSteps(*values_, pyramid_, stepPyramid_, &gaps_);
    const std::vector<double>& v = *values_;
    if (v.size() <= gaps_.size())
        return;
    // The pyramid's top answers the extremes of the whole series in a few steps (NaN never wins a
    // comparison there, so the gaps do not disturb it).
    pyramid_.query(0, v.size(), valueMin_, valueMax_);
    std::size_t first = 0, last = v.size() - 1;
    while (std::isnan(v[first]))
        ++first;
    while (std::isnan(v[last]))
        --last;
    keyMin_ = (*keys_)[first];
    keyMax_ = (*keys_)[last];
    hasExtent_ = true;
}

SeriesColumns SeriesData::columns() const {
    return SeriesColumns{keys_->data(), values_->data(), keys_->size(), &gaps_, &pyramid_, &stepPyramid_};
}

bool SeriesData::keyExtent(double& minimum, double& maximum) const {
    minimum = keyMin_;
    maximum = keyMax_;
    return hasExtent_;
}

bool SeriesData::valueExtent(double& minimum, double& maximum) const {
    minimum = valueMin_;
    maximum = valueMax_;
    return hasExtent_;
}
