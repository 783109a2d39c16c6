/*
 * Loads and saves the report dialog's remembered choices as named strings under one registry key:
 * dates as yyyy-MM-dd text, areas comma-joined, sections as a digit string and the folder as plain
 * text. Loading falls back value by value, and saving writes the five values in a fixed order.
 */
#include "reportui/ReportSettings.h"

#include "platform/RegistryStore.h"
#include "platform/SettingsSaveFailure.h"

namespace {

const QString kKey = QStringLiteral("\\GeovantrixDLSTClient\\Report");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Missing text and text that is not a valid yyyy-MM-dd date both read as no date.
std::optional<QDate> dateValue(const RegistryStore& registry, const QString& name) {
    const auto text = registry.readString(kKey, name);
    if (!text)
        return std::nullopt;
    const QDate date = QDate::fromString(*text, kDateFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The sections as digits, 1 = shown, in the report's order; a section added later reads as shown.
QString sectionsText(const ReportSections& sections) {
    QString text;
    for (const bool shown :
         {sections.summary, sections.events, sections.completeness, sections.charts, sections.inclinometers})
        text += shown ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// Characters map to sections by position, and anything but '0' counts as shown; extra characters
// are ignored. Example: "10" shows the summary, hides events and leaves the rest as a default
// ReportSections has them.
ReportSections sectionsOf(const QString& text) {
    ReportSections sections;
    bool* const shown[] = {&sections.summary, &sections.events, &sections.completeness, &sections.charts,
                           &sections.inclinometers};
    for (qsizetype k = 0; k < text.size() && k < qsizetype(std::size(shown)); ++k)
        *shown[k] = text.at(k) != QLatin1Char('0');
    return sections;
}

} // namespace

ReportChoices loadReportChoices(const RegistryStore& registry) {
    ReportChoices choices;
    choices.first = dateValue(registry, QStringLiteral("Start"));
    choices.last = dateValue(registry, QStringLiteral("End"));
    // The period is kept only as a pair: one date alone, or a start after the end, clears both.
    if (!choices.first || !choices.last || *choices.first > *choices.last) {
        choices.first.reset();
        choices.last.reset();
    }
    // Empty: every area, also those a site adds later.
    if (const auto areas = registry.readString(kKey, QStringLiteral("Areas")); areas && !areas->isEmpty())
        choices.areas = areas->split(QLatin1Char(','), Qt::SkipEmptyParts);
    choices.sections = sectionsOf(registry.readString(kKey, QStringLiteral("Sections")).value_or(QString()));
    choices.folder = registry.readString(kKey, QStringLiteral("Folder")).value_or(QString());
    return choices;
}

bool saveReportChoices(RegistryStore& registry, const ReportChoices& choices, QString* error) {
    // No list and an empty list both save as empty text, which loading reads back as no list.
    const QString areas = choices.areas ? choices.areas->join(QLatin1Char(',')) : QString();
    QString detail;
    // The && chain stops at the first failed write, so detail holds that write's reason and the
    // later values are not written.
    const bool saved =
        registry.writeString(kKey, QStringLiteral("Start"),
                             choices.first ? choices.first->toString(kDateFormat) : QString(), &detail) &&
        registry.writeString(kKey, QStringLiteral("End"),
                             choices.last ? choices.last->toString(kDateFormat) : QString(), &detail) &&
        registry.writeString(kKey, QStringLiteral("Areas"), areas, &detail) &&
        registry.writeString(kKey, QStringLiteral("Sections"), sectionsText(choices.sections), &detail) &&
        registry.writeString(kKey, QStringLiteral("Folder"), choices.folder, &detail);
    if (!saved && error)
        *error = settingsNotSavedMessage(QStringLiteral("보고서 설정"), registry.location(kKey), detail);
    return saved;
}
