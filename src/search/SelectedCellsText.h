#pragma once

#include <QItemSelection>
#include <QList>
#include <QString>

class QAbstractItemModel;

// The cells of a grid selection as tab-separated text for the clipboard: a line per row that holds a
// selected cell, top to bottom, and in it a field per column that holds one, in `columnOrder` (the
// model's columns in the order they are shown). A cell of those rows and columns that is not selected
// gives an empty field. Fields are the cells' display texts; no heading line.
QString selectedCellsText(const QAbstractItemModel& model, const QItemSelection& selection,
                          const QList<int>& columnOrder);
