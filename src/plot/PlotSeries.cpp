/*
 * Keeps a series' keys and values as shared, immutable columns and builds a SeriesData from them
 * once per data change, through a Slot with a once_flag that every setData replaces. Extents and
 * columns() read that built data, building it on first use unless prebuilt data was handed over.
 * The kind decides which column is horizontal: keys for time series, values for horizontal-line
 * series. reduced() caches the pixel reduction of the last view and passes the one before it to
 * the next reduction.
 */
#include "plot/PlotSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

// values_ shares the same empty vector as keys_, so both columns and size() agree on zero before
// any data is set.
PlotSeries::PlotSeries(SeriesKind kind, int area, QObject* parent)
    : QObject(parent), kind_(kind), area_(area), keys_(std::make_shared<const std::vector<double>>()),
      values_(keys_), slot_(std::make_unique<Slot>()) {}

void PlotSeries::setArea(int area) {
    area_ = area;
    emit changed();
}

void PlotSeries::setData(std::vector<double> x, std::vector<double> y) {
    setData(std::make_shared<const std::vector<double>>(std::move(x)),
            std::make_shared<const std::vector<double>>(std::move(y)));
}

void PlotSeries::setData(DataColumn x, DataColumn y) {
    // arrange turns x and y into this kind's keys and values columns, so the keys are the column
    // the series is ordered by.
    SeriesData::Columns arranged = SeriesData::arrange(kind_, std::move(x), std::move(y));
    keys_ = std::move(arranged.keys);
    values_ = std::move(arranged.values);
    dataChanged();
}

void PlotSeries::setData(std::shared_ptr<const SeriesData> data) {
    // A null pointer or data of the other kind leaves the series unchanged and emits nothing.
    if (!data || data->kind() != kind_)
        return;
    keys_ = data->keys();
    values_ = data->values();
    dataChanged(std::move(data));
}

void PlotSeries::dataChanged(std::shared_ptr<const SeriesData> built) {
    // A once_flag cannot be reset, so a new Slot gives the new data their own single build; the
    // old built data go with the old slot.
    slot_ = std::make_unique<Slot>();
    // Filled before anyone hears of the change, so nothing builds the data a second time.
    if (built)
        std::call_once(slot_->built, [&] { slot_->data = std::move(built); });
    // An invalid cache makes the next reduced() reduce again and keeps the old reduction from
    // being offered as a previous one for the new data.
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
    const SeriesData& data = built();
    return kind_ == SeriesKind::Time ? data.keyExtent(minimum, maximum) : data.valueExtent(minimum, maximum);
}

bool PlotSeries::verticalExtent(double& minimum, double& maximum) const {
    const SeriesData& data = built();
    return kind_ == SeriesKind::Time ? data.valueExtent(minimum, maximum) : data.keyExtent(minimum, maximum);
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

const SeriesData& PlotSeries::built() const {
    Slot& slot = *slot_;
    // Concurrent callers, as from prepare() on several threads, run the build once and the others
    // wait for it; only this path counts in ownBuilds_.
    std::call_once(slot.built, [&] {
        slot.data = std::make_shared<const SeriesData>(kind_, SeriesData::Columns{keys_, values_});
        ownBuilds_.fetch_add(1, std::memory_order_relaxed);
    });
    return *slot.data;
}

SeriesColumns PlotSeries::columns() const {
    return built().columns();
}

const ReducedSeries& PlotSeries::reduced(const PixelMapping& keyMap, const PixelMapping& valueMap,
                                         int keyFrom, int keyTo, int markerExtent) const {
    const ReductionView view{keyMap, valueMap, keyFrom, keyTo, markerExtent};
    // The cache is reused only while it is valid and every part of the view (both mappings, key
    // range and marker extent) is equal.
    if (!cacheValid_ || !(view == cacheView_)) {
        // The last reduction becomes the previous one (data changes invalidate it: nothing is taken
        // over from other data).
        std::swap(cache_, previous_);
        // The swapped-in previous reduction is offered only if the cache was valid; after a data
        // change it is passed as null. cacheValid_ stays false until the new reduction has been
        // stored.
        const bool hadPrevious = cacheValid_;
        cacheValid_ = false;
        reduceToPixelRuns(cache_, columns(), view, hadPrevious ? &previous_ : nullptr,
                          hadPrevious ? &cacheView_ : nullptr);
        cacheView_ = view;
        cacheValid_ = true;
    }
    return cache_;
}
