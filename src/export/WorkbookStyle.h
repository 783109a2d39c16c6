#pragma once

#include <cstdint>

// The look that both workbook formats share, so an .xlsx and an .xls of one result look alike.
namespace workbook_style {

// Arial 13 pixels on a 96-dpi screen is Arial 10 point.
inline constexpr const char* fontName = "Arial";
inline constexpr int fontPoints = 10;

// Heading fill: the inactive window caption colour of the default Windows 7/10 scheme, fixed so that a
// workbook looks the same on every machine.
inline constexpr uint32_t headingFillRgb = 0xBFCDDB;

// Readings keep all their digits in the cell but show three decimals, as the result grid does.
inline constexpr const char* numberFormat = "0.000";
inline constexpr int numberDecimals = 3;
// Rates are small (hundredths of a millimetre a day) and show one decimal more.
inline constexpr const char* rateFormat = "0.0000";
inline constexpr int rateDecimals = 4;
inline constexpr const char* dateFormat = "yyyy-mm-dd hh:mm:ss";

// Legacy Excel has 65536 rows a sheet; one is the heading row.
inline constexpr int dataRowsPerSheet = 65535;
// Longest text Excel keeps in one cell.
inline constexpr int maxCellTextLength = 32767;

} // namespace workbook_style
