#include "export/ColumnWidths.h"

#include "export/WorkbookStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QList>
#include <QStringView>

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Digits left of the point, without a power per cell: readings are mostly small.
int integerDigits(double magnitude) {
    int digits = 1;
    double limit = 10.0;
    while (magnitude >= limit && digits < 309) {
        ++digits;
        limit *= 10.0;
    }
    return digits;
}

constexpr double boldFactor = 1.1; // bold Arial runs about a tenth wider
constexpr double padding = 1.0;    // room between the text and the next column
constexpr double minimumWidth = 4.0;
constexpr double maximumWidth = 255.0; // Excel's limit

} // namespace

double textDisplayWidth(const QString& text) {
    double width = 0;
    for (const char32_t c : QStringView(text).toUcs4())
        width += isWide(c) ? 2.0 : 1.0;
    return width;
}

void ColumnWidths::fitHeading(int column, const QString& heading) {
    fit(column, textDisplayWidth(heading) * boldFactor);
}

void ColumnWidths::fitText(int column, const QString& text) {
    // Only the length matters; measure the long texts exactly and skip counting short ones.
    if (text.size() * 2 > widest_[size_t(column)])
        fit(column, textDisplayWidth(text));
}

void ColumnWidths::fitNumber(int column, double value, int decimals) {
    if (!std::isfinite(value))
        return;
    const double sign = value < 0 ? 1.0 : 0.0;
    fit(column, sign + integerDigits(std::fabs(value)) + 1.0 + decimals); // the point and the decimals
}

void ColumnWidths::fitDate(int column) {
    fit(column, double(std::strlen(workbook_style::dateFormat)));
}

void ColumnWidths::clear() {
    std::fill(widest_.begin(), widest_.end(), 0.0);
}

double ColumnWidths::width(int column) const {
    return std::clamp(widest_[size_t(column)] + padding, minimumWidth, maximumWidth);
}
