#include "plot/PlotSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

PlotSeries::PlotSeries(SeriesKind kind, int area, QObject* parent)
    : QObject(parent), kind_(kind), area_(area), keys_(std::make_shared<const std::vector<double>>()),
      values_(keys_), index_(std::make_unique<Index>()) {}

void PlotSeries::setArea(int area) {
    area_ = area;
    emit changed();
}

void PlotSeries::setData(std::vector<double> x, std::vector<double> y) {
    setData(std::make_shared<const std::vector<double>>(std::move(x)),
            std::make_shared<const std::vector<double>>(std::move(y)));
}

void PlotSeries::setData(DataColumn x, DataColumn y) {
    if (!x)
        x = std::make_shared<const std::vector<double>>();
    if (!y)
        y = std::make_shared<const std::vector<double>>();
    if (kind_ == SeriesKind::Time && x->size() == y->size()) {
        keys_ = std::move(x);
        values_ = std::move(y);
    } else {
        // Horizontal-line series (or mismatched columns): own sorted copies keyed by the vertical value.
        const std::vector<double>& key = kind_ == SeriesKind::Time ? *x : *y;
        const std::vector<double>& value = kind_ == SeriesKind::Time ? *y : *x;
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
        keys_ = std::make_shared<const std::vector<double>>(std::move(k));
        values_ = std::make_shared<const std::vector<double>>(std::move(v));
    }
    dataChanged();
}

void PlotSeries::dataChanged() {
    gaps_ = gapIndexes(*values_);
    index_ = std::make_unique<Index>();
    hasExtent_ = false;
    if (values_->size() > gaps_.size()) {
        double mn = std::numeric_limits<double>::infinity(), mx = -mn;
        for (const double v : *values_) {
            if (v < mn)
                mn = v;
            if (v > mx)
                mx = v;
        }
        valueMin_ = mn;
        valueMax_ = mx;
        std::size_t first = 0, last = values_->size() - 1;
        while (std::isnan((*values_)[first]))
            ++first;
        while (std::isnan((*values_)[last]))
            --last;
        keyMin_ = (*keys_)[first];
        keyMax_ = (*keys_)[last];
        hasExtent_ = true;
    }
    cacheValid_ = false;
    emit changed();
}

double PlotSeries::horizontalAt(std::size_t i) const {
    return kind_ == SeriesKind::Time ? (*keys_)[i] : (*values_)[i];
}

double PlotSeries::verticalAt(std::size_t i) const {
    return kind_ == SeriesKind::Time ? (*values_)[i] : (*keys_)[i];
}

bool PlotSeries::horizontalExtent(double& minimum, double& maximum) const {
    minimum = kind_ == SeriesKind::Time ? keyMin_ : valueMin_;
    maximum = kind_ == SeriesKind::Time ? keyMax_ : valueMax_;
    return hasExtent_;
}

bool PlotSeries::verticalExtent(double& minimum, double& maximum) const {
    minimum = kind_ == SeriesKind::Time ? valueMin_ : keyMin_;
    maximum = kind_ == SeriesKind::Time ? valueMax_ : keyMax_;
    return hasExtent_;
}

void PlotSeries::setTitle(const QString& title) {
    title_ = title;
    emit changed();
}

void PlotSeries::setColor(const QColor& color) {
    color_ = color;
    emit changed();
}

void PlotSeries::setLineWidth(int width) {
    lineWidth_ = std::max(1, width);
    emit changed();
}

void PlotSeries::setMarkerShape(MarkerShape shape) {
    markerShape_ = shape;
    emit changed();
}

void PlotSeries::setMarkerSize(QSize size) {
    markerSize_ = size.expandedTo(QSize(1, 1));
    emit changed();
}

void PlotSeries::setMarkersVisible(bool visible) {
    markersVisible_ = visible;
    emit changed();
}

void PlotSeries::setActive(bool active) {
    active_ = active;
    emit changed();
}

void PlotSeries::setInLegend(bool shown) {
    inLegend_ = shown;
    emit changed();
}

const PlotSeries::Index& PlotSeries::index() const {
    Index& index = *index_;
    std::call_once(index.built, [&] {
        index.pyramid = std::make_unique<MinMaxPyramid>();
        index.stepPyramid = std::make_unique<MinMaxPyramid>();
        MinMaxPyramid::buildWithSteps(*values_, *index.pyramid, *index.stepPyramid);
    });
    return index;
}

SeriesColumns PlotSeries::columns() const {
    const Index& built = index();
    return SeriesColumns{keys_->data(), values_->data(),     keys_->size(),
                         &gaps_,        built.pyramid.get(), built.stepPyramid.get()};
}

const ReducedSeries& PlotSeries::reduced(const PixelMapping& keyMap, const PixelMapping& valueMap,
                                         int keyFrom, int keyTo, int markerExtent) const {
    const CacheKey key{keyMap.offset, keyMap.scale, valueMap.offset, valueMap.scale,
                       keyFrom,       keyTo,        markerExtent};
    if (!cacheValid_ || !(key == cacheKey_)) {
        cache_ = reduceToPixelRuns(columns(), keyMap, valueMap, keyFrom, keyTo, markerExtent);
        cacheKey_ = key;
        cacheValid_ = true;
    }
    return cache_;
}
