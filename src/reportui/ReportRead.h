#pragma once

#include "data/StatementPreparation.h"
#include "levels/LevelSettings.h"
#include "report/ReportContent.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class SiteCatalogue;
class SqlDialect;
class TaskControl;

// An inclinometer's base date, by the letter of its area: the profiles window keeps them. Empty when the
// area has none.
using BaseDateOf = std::function<QString(const QString& letter)>;

// What the report reads, made ready on the window thread from the catalogue, the level settings and the
// session's dialect; the task runs it on its own connection.
struct ReportReadPlan {
    struct Area {
        QString letter;
        QString name;
        QString baseDate; // of an inclinometer area; empty: its oldest reading is the base
    };
    ReportPeriod period;
    double nowMs = 0;
    LevelSettings levels;
    std::vector<Area> areas;
    // Per catalogue type: its name, unit and Limit (the default alarm level; NaN without one).
    QHash<int, QString> typeNames;
    QHash<int, QString> typeUnits;
    QHash<int, double> typeLimits;
    QHash<QString, QString> channelNames;
    // A copy of the session's dialect for the task.
    std::shared_ptr<const SqlDialect> dialect;
};

// The plan for the chosen areas (letters, in the catalogue's order) over the period.
ReportReadPlan planReportRead(const SiteCatalogue& catalogue, const SqlDialect& dialect,
                              const LevelSettings& levels, const ReportPeriod& period, double nowMs,
                              const QStringList& letters, const BaseDateOf& baseDateOf);

// Reads what the report needs on db: the areas' field lists in one request, then the period's readings of
// each area's channels and each inclinometer area's base reading, on a server together in one more
// request. Reports progress and stops at a cancel; throws DatabaseError. The requests it sent (a batch
// counts once) are counted in *requests.
ReportInput readReport(const QSqlDatabase& db, const ReportReadPlan& plan, TaskControl* task,
                       int* requests = nullptr);
