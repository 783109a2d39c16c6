/*
 * Derives a file ending from a save-dialog filter and appends it to a typed path unless the path
 * already has a workbook ending.
 */
#include "search/WorkbookFileName.h"

#include <QFileInfo>
#include <QRegularExpression>

QString filterEnding(const QString& filter) {
    // Takes the first "*." followed by letters or digits, so "(*.xlsx *.xls)" gives "xlsx".
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9]+))"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString workbookPathWithEnding(const QString& path, const QString& chosenFilter) {
    const QString typed = QFileInfo(path).suffix();
    if (typed.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ||
        typed.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path;
    const QString ending = filterEnding(chosenFilter);
    if (ending.isEmpty())
        return path;
    // A name ending in a dot gets only the ending ("Data." becomes "Data.xlsx"). Any other suffix
    // is kept, so "Data.csv" becomes "Data.csv.xlsx".
    return path.endsWith(QLatin1Char('.')) ? path + ending : path + QLatin1Char('.') + ending;
}
