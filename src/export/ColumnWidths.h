#pragma once

#include <QString>
#include <vector>

// Fits column widths to content while rows stream past: it keeps only the widest text length of each
// column, measured the way the cell will show it. Widths are in Excel's unit, the width of one digit
// of the default font; East Asian characters count as two.
class ColumnWidths {
public:
    explicit ColumnWidths(int columns) : widest_(size_t(columns), 0.0) {}

    void fitHeading(int column, const QString& heading);
    void fitText(int column, const QString& text);
    // A number shown with this many decimals.
    void fitNumber(int column, double value, int decimals);
    void fitDate(int column);
    void clear();

    int columnCount() const { return int(widest_.size()); }
    double width(int column) const;

private:
    void fit(int column, double characters) {
        double& widest = widest_[size_t(column)];
        if (characters > widest)
            widest = characters;
    }

    std::vector<double> widest_;
};

// Display width of text in digit widths: two for wide (Hangul, CJK, full-width) characters.
double textDisplayWidth(const QString& text);
