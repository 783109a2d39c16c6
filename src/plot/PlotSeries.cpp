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
    index_ = std::make_unique<Index>();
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
    const Index& built = index();
    minimum = kind_ == SeriesKind::Time ? built.keyMin : built.valueMin;
    maximum = kind_ == SeriesKind::Time ? built.keyMax : built.valueMax;
    return built.hasExtent;
}

bool PlotSeries::verticalExtent(double& minimum, double& maximum) const {
    const Index& built = index();
    minimum = kind_ == SeriesKind::Time ? built.valueMin : built.keyMin;
    maximum = kind_ == SeriesKind::Time ? built.valueMax : built.keyMax;
    return built.hasExtent;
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
        MinMaxPyramid::buildWithSteps(*values_, *index.pyramid, *index.stepPyramid, &index.gaps);
        const std::vector<double>& v = *values_;
        if (v.size() > index.gaps.size()) {
            // The pyramid's top answers the extremes of the whole series in a few steps (NaN never wins
            // a comparison there, so the gaps do not disturb it).
            index.pyramid->query(0, v.size(), index.valueMin, index.valueMax);
            std::size_t first = 0, last = v.size() - 1;
            while (std::isnan(v[first]))
                ++first;
            while (std::isnan(v[last]))
                --last;
            index.keyMin = (*keys_)[first];
            index.keyMax = (*keys_)[last];
            index.hasExtent = true;
        }
    });
    return index;
}

SeriesColumns PlotSeries::columns() const {
    const Index& built = index();
    return SeriesColumns{keys_->data(), values_->data(),     keys_->size(),
                         &built.gaps,   built.pyramid.get(), built.stepPyramid.get()};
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
