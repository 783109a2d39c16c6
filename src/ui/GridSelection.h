#pragma once

class QTableView;

// Keeps a grid's column header out of the grid's selection. At every paint the header asks, for each
// column in sight, whether the whole column is selected, and the Qt our builds use answers by visiting
// every row: with years of rows selected (Ctrl+A) each paint of the header took tens of milliseconds.
// Our grids never mark selected columns in their header. Call once the grid has its model.
void keepColumnHeaderOutOfSelection(QTableView& grid);
