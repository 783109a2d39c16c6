/*
 * Turns a grid selection into clipboard text in two passes. The first pass marks every row and
 * every column that holds a selected cell. The second pass walks the marked rows top to bottom
 * and, within each, the marked columns in the order they are shown. It writes a cell's display
 * text only when that exact cell is selected, so the output is always a full rectangle, and gaps
 * in the selection become empty fields.
 */
#include "search/SelectedCellsText.h"

#include <QAbstractItemModel>
#include <vector>

namespace {

// Which rows and which columns hold at least one selected cell.
struct SelectedLines {
    std::vector<bool> rows;
    std::vector<bool> columns;
};

// The flags are sized from the model's current row and column counts. Invalid ranges, and ranges
// that belong to another model, are skipped so they cannot mark lines. For example, a range over
// rows 2 to 4 in column 1 marks rows 2, 3 and 4 and column 1.
SelectedLines selectedLines(const QAbstractItemModel& model, const QItemSelection& selection) {
    SelectedLines lines{std::vector<bool>(size_t(model.rowCount())),
                        std::vector<bool>(size_t(model.columnCount()))};
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != &model)
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r)
            lines.rows[size_t(r)] = true;
        for (int c = range.left(); c <= range.right(); ++c)
            lines.columns[size_t(c)] = true;
    }
    return lines;
}

} // namespace

QString selectedCellsText(const QAbstractItemModel& model, const QItemSelection& selection,
                          const QList<int>& columnOrder) {
    const SelectedLines lines = selectedLines(model, selection);
    QList<int> columns;
    // Entries of columnOrder that lie outside the model or hold no selected cell are dropped, and
    // the shown order is kept: {3, 1} with both columns selected gives column 3's field before
    // column 1's.
    for (int column : columnOrder)
        if (column >= 0 && size_t(column) < lines.columns.size() && lines.columns[size_t(column)])
            columns << column;
    QString text;
    bool firstLine = true;
    for (int row = 0; row < int(lines.rows.size()); ++row) {
        if (!lines.rows[size_t(row)])
            continue;
        // The newline goes between lines and never after the last one, so an empty selection gives
        // an empty string.
        if (!firstLine)
            text += QLatin1Char('\n');
        firstLine = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            const QModelIndex cell = model.index(row, columns.at(i));
            // A marked row and a marked column can still meet at an unselected cell. Selecting
            // (0,0) holding "A" and (1,1) holding "D" gives "A\t" and "\tD".
            if (selection.contains(cell))
                text += model.data(cell).toString();
        }
    }
    return text;
}
