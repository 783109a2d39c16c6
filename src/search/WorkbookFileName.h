#pragma once

#include <QString>

// The file ending a save-dialog filter stands for: "Excel 통합문서 (*.xlsx)" gives "xlsx"; empty when the
// filter names no ending.
QString filterEnding(const QString& filter);

// The path a workbook is written to. A file name that ends in a workbook ending (xlsx or xls, any case)
// is kept as typed; any other name gets the ending of the filter chosen in the dialog, so "Data" with
// "Excel 통합문서 (*.xlsx)" chosen becomes "Data.xlsx".
QString workbookPathWithEnding(const QString& path, const QString& chosenFilter);
