#pragma once

// Rules of the axis and limit-band controls that both chart windows share.
namespace AxisRules {

struct Range {
    double minimum;
    double maximum;
    bool operator==(const Range&) const = default;
};

// "축소" / "확대": the range widened or narrowed by 2.5 % of its span at each end. Narrowing moves an
// end only while the ends stay in order.
Range widened(Range range);
Range narrowed(Range range);

// The limit of a symmetric band after one of its edges was dragged to (bandStart, bandEnd), given the
// limit shown (to two decimals) before the drag: the start edge moved when it no longer shows that limit,
// else the end edge moved. The limit is the moved edge's distance from zero.
double draggedLimit(double shownLimit, double bandStart, double bandEnd);

} // namespace AxisRules
