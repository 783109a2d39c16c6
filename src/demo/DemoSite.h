#pragma once

#include <functional>
#include <optional>
#include <QDateTime>
#include <QString>
#include <QStringList>

// How the inclinometers move: a shear zone where most of the movement happens and the rate of the casing
// top. What is left unset is drawn from the seed as before, so the rest of the site stays the same.
struct DemoCreepOptions {
    std::optional<double> shearDepth; // metres below the top level, the centre of the zone
    std::optional<double> shearWidth; // metres, the zone's spread
    // Of every casing top; a set rate is steady, without the speed-up of wet ground.
    std::optional<double> mmPerYear;
};

// The demo site: an embedded site folder with Sensor_ID.sqlite, ST_Data.sqlite and ST_DataRaw.sqlite
// for the installation's seven areas, every channel of the status board and of the sensor tree, and a
// reading every 10 minutes.
struct DemoSiteOptions {
    QString folder;   // created when missing; the three files in it are replaced
    int days = 365;   // readings per area = days x 144
    quint32 seed = 1; // the same seed and end give the same files
    QDateTime end;    // time of the last reading, rounded down to 10 minutes; invalid = now
    // For trying out the board's marks: an area ("A".."G") whose readings stop this many hours before the
    // end (its last row stays complete), and channels whose readings climb over the last six hours of
    // their area to 125 % (alarm) or 90 % (alert) of their type's Limit, keeping their sign.
    QString stoppedArea;
    int stoppedHours = 0;
    QStringList alarmChannels;
    QStringList alertChannels;
    // An area ("A".."G") without readings for gapHours, the gap ending gapEndHours before the end: rows
    // that a logger lost while its link was down.
    QString gapArea;
    int gapHours = 0;
    int gapEndHours = 0;
    // Told the percentage done after each batch of rows; returning false stops and fails the run.
    std::function<bool(int percent)> progress;
    DemoCreepOptions creep;
};

// Writes the site. Files are written under temporary names and renamed only when all three are complete,
// so an interrupted run never leaves a site that looks finished. On failure returns false and says why.
bool writeDemoSite(const DemoSiteOptions& options, QString* error);

// The area IDs "A" .. "G".
QStringList demoAreaIds();
// The channel columns of an area's reading tables, in table order (ascending sensor code).
QStringList demoChannelCodes(const QString& areaId);
// The time of the first reading a site with these options holds.
QDateTime demoFirstReading(const DemoSiteOptions& options);
