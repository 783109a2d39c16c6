#pragma once

#include "data/SiteCatalogue.h"
#include "data/Statements.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// One row of the channel catalogue (Sensor_Info): a sensor code and the name shown for it.
using CatalogueChannel = ChannelInfoRow;

// The sensor types a search asks for: every column ("All"), or the columns of one type number.
struct TypeChoice {
    bool allTypes = true;
    int type = 0;
};

// The channels of a search, in result column order, each with the title it is selected under; or the
// reason a column name could not be read (non-numeric type or channel digits).
struct ChannelSelection {
    QList<Statements::ChannelColumn> channels;
    QString error;
};

// The catalogue name of a column: the first catalogue row, in code order, whose code begins with the
// column name. The catalogue must be sorted by code. Empty when no row matches.
std::optional<QString> catalogueName(const QList<CatalogueChannel>& sortedCatalogue, const QString& column);

// The title of a chosen channel: with the inclinometer type chosen, a Y channel (digit 2) takes the
// name of its X channel with every upper-case 'X' turned into 'Y'. Empty when the channel digit of such
// a column is not a number.
std::optional<QString> searchTitle(const QString& catalogueName, const QString& code,
                                   const TypeChoice& choice);

// Picks the channel columns of a reading table for a search: every field but 날짜, in ascending order of
// name regardless of case, that matches the type choice, titled by the catalogue (by its own code when
// the catalogue has no row for it).
ChannelSelection chooseChannels(const QStringList& fieldNames, const QList<CatalogueChannel>& sortedCatalogue,
                                const TypeChoice& choice);
