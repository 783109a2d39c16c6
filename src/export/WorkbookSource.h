#pragma once

#include "core/DateTimeText.h"

#include <limits>
#include <QDateTime>
#include <QString>

// What a column of an exported result holds; it decides the cell type and format in the workbook.
enum class CellKind { Date, Number, Text };
// How a number column shows its values; the cell keeps all their digits either way. Readings show three
// decimals, as the result grid does; rates (mm a day) four, as the movement page does.
enum class NumberLook { Reading, Rate };

// A read-only table as the workbook writers see it: one heading and one kind per column, values fetched
// cell by cell in row order. A view adapts the result it already holds; nothing is copied per cell.
// Only the getter that matches a column's kind is called for it.
class WorkbookSource {
public:
    virtual ~WorkbookSource() = default;

    virtual int columnCount() const = 0;
    virtual QString heading(int column) const = 0;
    virtual CellKind kind(int column) const = 0;
    virtual qint64 rowCount() const = 0;

    virtual NumberLook numberLook(int column) const {
        Q_UNUSED(column);
        return NumberLook::Reading;
    }
    // Number columns; NaN (or any non-finite value) is an empty reading and leaves the cell empty.
    virtual double number(qint64 row, int column) const {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Date columns; the wall-clock date and time are written as shown. Invalid means an empty cell.
    virtual QDateTime date(qint64 row, int column) const {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return {};
    }
    // Date columns as wall-clock milliseconds (see core/DateTimeText.h), what the writers use; non-finite
    // means an empty cell. A source that holds reading times hands them on as they are: taken from
    // date(), a time in an hour that the local clock skips would be lost.
    virtual double wallClockDate(qint64 row, int column) const {
        const QDateTime value = date(row, column);
        return value.isValid() ? wallClockMilliseconds(value) : std::numeric_limits<double>::quiet_NaN();
    }
    // Text columns; an empty text leaves the cell empty.
    virtual QString text(qint64 row, int column) const {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return {};
    }
};
