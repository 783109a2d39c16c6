#pragma once

#include <QString>

// The installation's areas are lettered from a shared table "A" to "Z"; the views use its first seven.
inline constexpr int kAreaCount = 7;

// Letter of the area with the given number (0 = "A").
inline QString areaLetter(int areaNumber) {
    return QString(QChar(u'A' + areaNumber));
}

// Area number of a code's first letter, -1 outside the first seven areas.
inline int areaOfCode(const QString& code) {
    if (code.isEmpty())
        return -1;
    const int area = code[0].unicode() - u'A';
    return (area >= 0 && area < kAreaCount) ? area : -1;
}

// Name of the reading table of an area, e.g. "Area_C".
inline QString areaTableName(const QString& letter) {
    return QStringLiteral("Area_") + letter;
}
