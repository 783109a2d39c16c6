/*
 * Gathers the chart window's small rules with no state of their own: which sensor types are
 * charted and how leaf names become channel codes, span and level texts, axis clamping, packed
 * point and colour numbers, a palette with a search for a colour unlike those in use, and lenient
 * number parsing. Most type decisions go through sensorTypeRule, so its flags decide how names are
 * looked up and how many channels a leaf has.
 */
#include "charts/ChartLogic.h"

#include "core/DateTimeText.h"
#include "data/SensorTypeRules.h"
#include "plot/PlotTime.h"

#include <algorithm>
#include <cmath>

namespace ChartLogic {

bool isExcludedTypeName(const QString& typeName) {
    // The three type names for which buildSensorCode returns no code.
    return typeName == QStringLiteral("지중경사계") || typeName == QStringLiteral("내공변위계") ||
           typeName == QStringLiteral("도상침하계");
}

bool hasSeries(int typeNumber) {
    return sensorTypeRule(typeNumber).drawnAsSeries;
}

QString lookupName(const QString& sensorName, int typeNumber) {
    return sensorTypeRule(typeNumber).cataloguedWithoutAxisLetter
               ? sensorName.chopped(std::min<qsizetype>(1, sensorName.size()))
               : sensorName;
}

int channelDigit(const QString& sensorName, int typeNumber) {
    if (!sensorTypeRule(typeNumber).axisFromName)
        return 1;
    // Only an ending Y or Z changes the digit; X or any other ending gives 1.
    if (sensorName.endsWith(u'Y'))
        return 2;
    if (sensorName.endsWith(u'Z'))
        return 3;
    return 1;
}

QString withChannel(const QString& code, int digit) {
    // Replaces the last character by the digit, so code A0512031 with digit 2 gives A0512032; an
    // empty code stays empty.
    if (code.isEmpty())
        return code;
    return code.chopped(1) + QString::number(digit);
}

QStringList leafChannelCodes(const QString& firstCode, int typeNumber) {
    switch (sensorTypeRule(typeNumber).channelsPerLeaf) {
    case 4:
        // Four-channel leaves use digits 0 to 3, whatever digit the first code had.
        return {withChannel(firstCode, 0), withChannel(firstCode, 1), withChannel(firstCode, 2),
                withChannel(firstCode, 3)};
    case 2:
        // Two-channel leaves keep the first code as it is and add digit 2.
        return {firstCode, withChannel(firstCode, 2)};
    default:
        return {firstCode};
    }
}

int spanMinutes(Range range) {
    // A small tolerance keeps 90 minutes computed as 89.99999... from losing a minute.
    return int(std::trunc((range.maximum - range.minimum) / kMsPerMinute + 1e-9));
}

QString levelLineText(const QString& name, double level) {
    return name + QLatin1Char(' ') + QString::number(level, 'g', 6);
}

bool isUnderAMinute(Range range) {
    // The tolerance lets a span a hair under a minute through rounding still count as a full
    // minute.
    return range.maximum - range.minimum < kMsPerMinute * (1 - 1e-9);
}

QString shortSpanText(Range range) {
    if (!isUnderAMinute(range))
        return {};
    // Milliseconds are the finest the time axis labels; trailing zeros say nothing.
    QString seconds = QString::number((range.maximum - range.minimum) / 1000.0, 'f', 3);
    // A span of 1500 ms gives 1.500, then 1.5; 2000 ms gives 2.000, then 2 after the dot goes,
    // before the fixed suffix is added.
    while (seconds.endsWith(QLatin1Char('0')))
        seconds.chop(1);
    if (seconds.endsWith(QLatin1Char('.')))
        seconds.chop(1);
    return seconds + QStringLiteral("초");
}

double clampedMinimum(double wanted, double currentMaximum) {
    // Keeps a new minimum from passing the current maximum; equal values return the wanted one.
    return currentMaximum < wanted ? currentMaximum : wanted;
}

double clampedMaximum(double wanted, double currentMinimum) {
    return wanted < currentMinimum ? currentMinimum : wanted;
}

PointOptions pointOptions(int etc) {
    // Only the low byte counts: for 0x1A5 the byte 0xA5 has bit 0x80 set and low nibble 5.
    const int low = etc & 0xFF;
    return {(low & 0x80) != 0, low & 0x0F};
}

qint64 colorNumber(const QColor& color) {
    // Red in the low byte, blue in the high one: red 1, green 2, blue 3 give 197121, and
    // colorFromNumber splits it back.
    return qint64(color.red()) + 256 * qint64(color.green()) + 65536 * qint64(color.blue());
}

QColor colorFromNumber(qint64 number) {
    // Bits above the third byte are ignored by the masks.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

const QList<QColor>& seriesPalette() {
    static const QList<QColor> palette = [] {
        const QRgb colors[] = {0x1F4EC8, 0x009900, 0xE60000, 0x4C3626, 0xE6178F, 0x0086B2, 0xB27700,
                               0xBF00E6, 0x4C0046, 0x26805A, 0xCC5252, 0x0000E6, 0x002D4C, 0x556600,
                               0xAB59B2, 0x66001A, 0x000066, 0x0086E6, 0x99794C, 0x803500, 0x994C6C,
                               0x5512B2, 0x333980, 0x0F4C47, 0xCC5500, 0xB200A4, 0xE6004D, 0xA15CE6,
                               0xB21255, 0x004C0D, 0xB21212, 0x6C0D80};
        QList<QColor> list;
        for (QRgb rgb : colors)
            list << QColor::fromRgb(rgb);
        return list;
    }();
    return palette;
}

namespace {
// Near enough to be taken for the same line colour ("redmean" weighted RGB distance).
bool looksAlike(const QColor& a, const QColor& b) {
    // Weights the red and blue differences by the mean red; two colours differing only by 20 in
    // green are 40 apart and look alike, while 30 gives exactly 60 and does not.
    const double redMean = (a.red() + b.red()) / 2.0;
    const double dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    const double distance =
        std::sqrt((2 + redMean / 256) * dr * dr + 4 * dg * dg + (2 + (255 - redMean) / 256) * db * db);
    return distance < 60;
}
} // namespace

QColor newSeriesColor(const QList<QColor>& inUse) {
    const QList<QColor>& palette = seriesPalette();
    // Returns the first of the 32 palette colours that looks unlike every colour in use.
    for (const QColor& candidate : palette)
        if (std::none_of(inUse.begin(), inUse.end(),
                         [&](const QColor& c) { return looksAlike(c, candidate); }))
            return candidate;
    // When every palette colour is taken, cycles by count: 35 colours in use give palette entry 3.
    return palette[inUse.size() % palette.size()];
}

QString decimalText(double value) {
    // Fifteen significant digits keep a double's text close enough to read back as nearly the same
    // value.
    return QString::number(value, 'g', 15);
}

double readDecimal(const QString& text, double fallback) {
    bool ok = false;
    // Surrounding spaces are ignored; text that does not parse fully returns the fallback.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

qint64 readWhole(const QString& text, qint64 fallback) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

QString markTipText(const QString& name, double plotMs, double value, const QString& unit) {
    // The value always shows three decimals; the unit follows after a space only when given.
    QString valueText = QString::number(value, 'f', 3);
    if (!unit.isEmpty())
        valueText += u' ' + unit;
    return name + u'\n' + dateTimeText(wallClockOf(plotMs)) + u'\n' + valueText;
}

} // namespace ChartLogic
