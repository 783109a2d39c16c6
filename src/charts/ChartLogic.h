#pragma once

#include "plot/AxisRules.h"

#include <QColor>
#include <QString>
#include <QStringList>

// Arithmetic and rules of the sensor chart window that need no widget: channel codes of a tree leaf,
// value/time axis steps, the alarm-limit band drag, point options of a sensor type and INI colours.
namespace ChartLogic {

// Types whose tree leaves give no channel rows (drawn as depth profiles or not at all).
bool isExcludedTypeName(const QString& typeName);
// Types whose data columns get no series.
bool hasSeries(int typeNumber);
// Types 9 and 12 are catalogued under the sensor name without its axis letter.
QString lookupName(const QString& sensorName, int typeNumber);
// Channel digit of a leaf: the axis letter (Y 2, Z 3, else 1) for types 2, 9, 12 and 22; else 1.
int channelDigit(const QString& sensorName, int typeNumber);
// The channel codes of one leaf, from its first code: four (0..3) for type 8, two (as built, then
// ending in 2) for types 2, 15, 22 and 28, one otherwise.
QStringList leafChannelCodes(const QString& firstCode, int typeNumber);
// The code with its last character replaced by the digit.
QString withChannel(const QString& code, int digit);

using Range = AxisRules::Range;
// Whole minutes of a time range in plot milliseconds, truncated towards zero.
int spanMinutes(Range range);
// A view under a minute is left as the mouse or "확대" made it: the minutes field cannot say it.
bool isUnderAMinute(Range range);
// What the time span field adds for a view under a minute, where it shows 0 minutes: the span in
// seconds ("12.5초", "0.004초"); empty for longer views.
QString shortSpanText(Range range);
// The value-axis field rule: a minimum above the maximum becomes the maximum (and the reverse).
double clampedMinimum(double wanted, double currentMaximum);
double clampedMaximum(double wanted, double currentMinimum);

// The text on a level line: its name and the level as the value axis would write it ("경보 200",
// "주의 -8.8").
QString levelLineText(const QString& name, double level);

// Point options of a sensor type from its ETC flags: bit 7 shows markers, bits 0-3 are their size.
struct PointOptions {
    bool visible;
    int size;
};
PointOptions pointOptions(int etc);

// Colours as the INI file keeps them: R + 256 G + 65536 B.
qint64 colorNumber(const QColor& color);
QColor colorFromNumber(qint64 number);
// Colours for new series: each stands out on the light chart background (contrast 3.5:1 or more) and
// from every other (CIE76 difference 24 or more), the most different ones first.
const QList<QColor>& seriesPalette();
// The colour for a new series of an area: the first palette colour not close to one the area already
// uses; when every one is taken, the palette over again.
QColor newSeriesColor(const QList<QColor>& inUse);

// The marks tip of a reading, in three lines: the series' name, the program's date-time text of plot time
// ms and the value at three decimals followed by the unit (when there is one).
QString markTipText(const QString& name, double plotMs, double value, const QString& unit);

// INI numbers: decimals in shortest general form with "." (24, -24, 2.5), whole numbers as signed text.
QString decimalText(double value);
double readDecimal(const QString& text, double fallback);
qint64 readWhole(const QString& text, qint64 fallback);

} // namespace ChartLogic
