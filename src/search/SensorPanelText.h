#pragma once

#include <QString>

// Texts of the "센서 정보" panel and of the result grid that need no database.

// Placeholders shown when the catalogue has no row for a part of a sensor code.
inline const QString kMissingAreaText = QStringLiteral("지역정보 오류");
inline const QString kMissingTypeText = QStringLiteral("센서타입 오류");
inline const QString kMissingPositionText = QStringLiteral("홀 지정없음");

// The channel text of a channel digit for a type number: "통합" for the combined channel, "X축"/"Y축"
// for the two-axis types, otherwise the port number ("3 포트").
QString channelText(int channel, int type);

// A reading as the grid shows it: three decimals, at least one integer digit; empty for an empty reading.
QString readingText(double value);
