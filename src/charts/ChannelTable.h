#pragma once

#include "data/SiteCatalogue.h"

#include <optional>
#include <QString>
#include <vector>

// One channel of a sensor-tree leaf and the slot of its series in its area.
struct ChannelRow {
    int nodeIndex = -1;
    QString sensorCode;
    int seriesIndex = -1; // -1 while no data column of the area is named by the code
};

// The window's channel table: rows in the order appended; look-ups are exact and take the first match.
class ChannelTable {
public:
    void clear() { rows_.clear(); }
    void append(int nodeIndex, const QString& code) { rows_.push_back({nodeIndex, code, -1}); }
    const std::vector<ChannelRow>& rows() const { return rows_; }
    ChannelRow& row(int index) { return rows_[std::size_t(index)]; }
    // Index of the first row, or -1.
    int findCode(const QString& code) const;
    int findNode(int nodeIndex) const;

private:
    std::vector<ChannelRow> rows_;
};

// The first channel code of the tree leaf with path "area\position\type\sensor\", from the catalogue
// in Sensor_ID; empty for the types drawn elsewhere (inclinometers, convergence, track settlement).
// Parts without a catalogue row read "?" (area) or 00 (numbers). Throws DatabaseError.
std::optional<QString> buildSensorCode(const SiteCatalogue& catalogue, const QString& path);

// The legend text of a channel: area name + " " + channel name from Sensor_Info, " " when either is
// missing. Throws DatabaseError.
QString channelLegendText(const SiteCatalogue& catalogue, const QString& code);
