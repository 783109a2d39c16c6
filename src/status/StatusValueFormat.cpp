#include "status/StatusValueFormat.h"

#include "data/SensorTypeRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Significant digits of a double that survive a round trip to text and back in every case we show.
constexpr int kSignificantDigits = 15;

} // namespace

QString formatReadingText(double value, int maxDecimals) {
    if (std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // |value| = 0.d1d2...d15 x 10^pointPosition, from the decimal form with 15 significant digits.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    }
    int pointPosition = std::atoi(p + 1) + 1;

    // Round half away from zero at the last kept decimal (the magnitude is rounded, the sign kept).
    const int keep = pointPosition + maxDecimals;
    if (keep < 0)
        return QStringLiteral("0");
    if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPosition;
            }
        }
    }

    std::string integerPart;
    std::string fraction;
    for (int i = 0; i < pointPosition; ++i)
        integerPart.push_back(i < static_cast<int>(digits.size()) ? digits[i] : '0');
    // A point left of the first significant digit gives leading zeros (i < 0).
    for (int i = pointPosition; i < static_cast<int>(digits.size()); ++i)
        fraction.push_back(i < 0 ? '0' : digits[i]);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const auto firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

    if (integerPart == "0" && fraction.empty())
        return QStringLiteral("0");
    std::string text = value < 0 ? "-" : "";
    text += integerPart;
    if (!fraction.empty())
        text += "." + fraction;
    return QString::fromStdString(text);
}

int statusDecimals(int sensorType) {
    return sensorTypeRule(sensorType).statusDecimals;
}
