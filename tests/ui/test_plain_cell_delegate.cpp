#include "ui/PlainCellDelegate.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// A small grid with what our grids show: left and right aligned texts, a text too long for its column,
// a cell with the model's own colour, alternate rows, a selected row and the focused cell.
struct SampleGrid {
    QStandardItemModel model{5, 4};
    QTableView view;

    SampleGrid() {
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setItem(row, 0, new QStandardItem(QStringLiteral("2026-03-0%1 12:00:00").arg(row + 1)));
            for (int column = 1; column < model.columnCount(); ++column) {
                auto* item = new QStandardItem(QString::number(-1.25 * row * column, 'f', 3));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                model.setItem(row, column, item);
            }
        }
        model.item(1, 2)->setText(QStringLiteral("값이 너무 길어 칸에 들어가지 않는 글"));
        model.item(1, 2)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        model.item(3, 1)->setBackground(QColor(255, 214, 170));
        view.setModel(&model);
        view.setAlternatingRowColors(true);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.horizontalHeader()->setDefaultSectionSize(115);
        view.setColumnWidth(0, 160);
        view.verticalHeader()->setDefaultSectionSize(20);
        view.resize(560, 160);
        view.selectRow(2);
        view.setCurrentIndex(model.index(2, 3));
    }

    QImage picture() {
        view.show();
        view.activateWindow();
        view.setFocus();
        QCoreApplication::processEvents();
        return view.viewport()->grab().toImage();
    }
};

// The bounds of the pixels inside `cell` that differ from its top left pixel (its background).
QRect inkBounds(const QImage& image, const QRect& cell) {
    const QRgb background = image.pixel(cell.topLeft());
    QRect bounds;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class PlainCellDelegateTest : public QObject {
    Q_OBJECT
private slots:
    // The plain delegate draws every cell as Qt's own delegate does: the same background (selection,
    // the model's colour, alternate rows) and the text in the same place and extent, an ellipsis
    // included. Glyphs may fall a fraction of a pixel apart, so each cell's ink is compared by its bounds.
    void drawsAsTheStyledDelegate() {
        SampleGrid styled;
        const QImage expected = styled.picture();
        SampleGrid plain;
        plain.view.setItemDelegate(new PlainCellDelegate(&plain.view));
        const QImage drawn = plain.picture();
        QCOMPARE(drawn.size(), expected.size());
        for (int row = 0; row < plain.model.rowCount(); ++row)
            for (int column = 0; column < plain.model.columnCount(); ++column) {
                // Inside the grid lines.
                const QRect cell =
                    plain.view.visualRect(plain.model.index(row, column)).adjusted(0, 0, -2, -2);
                const QString where = QStringLiteral("cell %1,%2").arg(row).arg(column);
                QCOMPARE(drawn.pixel(cell.topLeft()), expected.pixel(cell.topLeft()));
                const QRect ink = inkBounds(drawn, cell);
                const QRect expectedInk = inkBounds(expected, cell);
                QVERIFY2(!ink.isEmpty(), qPrintable(where));
                for (const auto& [got, want] : {std::pair{ink.left(), expectedInk.left()},
                                                {ink.right(), expectedInk.right()},
                                                {ink.top(), expectedInk.top()},
                                                {ink.bottom(), expectedInk.bottom()}})
                    QVERIFY2(std::abs(got - want) <= 1,
                             qPrintable(QStringLiteral("%1: ink %2 against %3")
                                            .arg(where)
                                            .arg(QString::number(got), QString::number(want))));
            }
    }

    // With bold focus, the focused cell's text is in bold and no other cell's; without it, none is.
    // Asked of the delegate's cell options: whether a window gets the focus, and whether a bold face is
    // drawn any differently, depends on the platform's fonts.
    void boldFocusChangesOnlyTheFocusedCell() {
        struct FontOf : PlainCellDelegate {
            using PlainCellDelegate::PlainCellDelegate;
            QFont font(const QModelIndex& index, bool focused) const {
                QStyleOptionViewItem option;
                option.state = QStyle::State_Enabled | QStyle::State_Active;
                if (focused)
                    option.state |= QStyle::State_HasFocus;
                initStyleOption(&option, index);
                return option.font;
            }
        };
        SampleGrid grid;
        const QModelIndex cell = grid.model.index(2, 3);
        const FontOf bold(nullptr, true);
        const FontOf regular(nullptr);
        QVERIFY(bold.font(cell, true).bold());
        QVERIFY(!bold.font(cell, false).bold());
        QVERIFY(!regular.font(cell, true).bold());
    }
};

QTEST_MAIN(PlainCellDelegateTest)
#include "test_plain_cell_delegate.moc"
