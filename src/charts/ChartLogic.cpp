#include "charts/ChartLogic.h"

#include "data/SensorTypeRules.h"
#include "plot/PlotTime.h"

#include <cmath>
#include <QRandomGenerator>

namespace ChartLogic {

bool isExcludedTypeName(const QString& typeName) {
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
    if (sensorName.endsWith(u'Y'))
        return 2;
    if (sensorName.endsWith(u'Z'))
        return 3;
    return 1;
}

QString withChannel(const QString& code, int digit) {
    if (code.isEmpty())
        return code;
    return code.chopped(1) + QString::number(digit);
}

QStringList leafChannelCodes(const QString& firstCode, int typeNumber) {
    switch (sensorTypeRule(typeNumber).channelsPerLeaf) {
    case 4:
        return {withChannel(firstCode, 0), withChannel(firstCode, 1), withChannel(firstCode, 2),
                withChannel(firstCode, 3)};
    case 2:
        return {firstCode, withChannel(firstCode, 2)};
    default:
        return {firstCode};
    }
}

Range narrowedTime(Range range) {
    const double d = (range.maximum - range.minimum) * 0.5 * 0.05;
    Range result = range;
    if (range.minimum + d <= range.maximum)
        result.minimum = range.minimum + d;
    if (range.maximum - d >= result.minimum)
        result.maximum = range.maximum - d;
    return result;
}

int spanMinutes(Range range) {
    // A small tolerance keeps 90 minutes computed as 89.99999... from losing a minute.
    return int(std::trunc((range.maximum - range.minimum) / kMsPerMinute + 1e-9));
}

double clampedMinimum(double wanted, double currentMaximum) {
    return currentMaximum < wanted ? currentMaximum : wanted;
}

double clampedMaximum(double wanted, double currentMinimum) {
    return wanted < currentMinimum ? currentMinimum : wanted;
}

PointOptions pointOptions(int etc) {
    const int low = etc & 0xFF;
    return {(low & 0x80) != 0, low & 0x0F};
}

qint64 colorNumber(const QColor& color) {
    return qint64(color.red()) + 256 * qint64(color.green()) + 65536 * qint64(color.blue());
}

QColor colorFromNumber(qint64 number) {
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

QColor randomColor() {
    auto* random = QRandomGenerator::global();
    const int blue = int(random->bounded(256));
    const int green = int(random->bounded(256));
    const int red = int(random->bounded(256));
    return QColor(red, green, blue);
}

QString decimalText(double value) {
    return QString::number(value, 'g', 15);
}

double readDecimal(const QString& text, double fallback) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

qint64 readWhole(const QString& text, qint64 fallback) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace ChartLogic
