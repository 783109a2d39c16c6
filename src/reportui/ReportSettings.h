#pragma once

#include "reportui/ReportDocument.h"

#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>

class RegistryStore;

// What the report dialog remembers per user, under "\GeovantrixDLSTClient\Report".
struct ReportChoices {
    std::optional<QDate> first; // none: the dialog proposes last month
    std::optional<QDate> last;
    std::optional<QStringList> areas; // letters; none: every area
    ReportSections sections;
    QString folder; // where the last report went
    bool operator==(const ReportChoices&) const = default;
};

ReportChoices loadReportChoices(const RegistryStore& registry);
// False with the reason when the store cannot be written.
bool saveReportChoices(RegistryStore& registry, const ReportChoices& choices, QString* error);
