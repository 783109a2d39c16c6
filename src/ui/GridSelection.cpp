#include "ui/GridSelection.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

void keepColumnHeaderOutOfSelection(QTableView& grid) {
    QHeaderView* header = grid.horizontalHeader();
    header->setHighlightSections(false);
    // The header gets a selection of its own that stays empty; the grid's selection is unchanged, and a
    // click on a column's heading still selects through the grid.
    header->setSelectionModel(new QItemSelectionModel(grid.model(), header));
}
