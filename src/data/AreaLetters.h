#pragma once

#include <QString>

// The installation's areas are lettered from a shared table "A" to "Z"; the views use its first seven.
inline constexpr int kAreaCount = 7;

// Letter of the area with the given number (0 = "A").
inline QString areaLetter(int areaNumber) {
    return QString(QChar(u'A' + areaNumber));
}

// Name of the reading table of an area, e.g. "Area_C".
inline QString areaTableName(const QString& letter) {
    return QStringLiteral("Area_") + letter;
}
