/*
 * Builds a period report as PDF bytes in memory. ReportLayout turns the chosen sections into a
 * flat list of blocks (headings, paragraphs, table rows, completeness bars and charts), each with
 * a height in points and pagination flags, and writeReportPdf hands those layouts to paginate,
 * which assigns every block a page and a top and finds each section's first page. The writer then
 * paints the cover with the table of contents and walks the blocks in order, opening pages as
 * their page index changes, repeating a table's header above a row that opens a page, reporting
 * progress per chart and checking for cancellation before each block. Chart columns refer to the
 * input's vectors without owning them, so the input must outlive the writing.
 */
#include "reportui/ReportDocument.h"

#include "core/DateTimeText.h"
#include "data/SensorCode.h"
#include "inclinometer/MovementComputation.h"
#include "inclinometer/ProfileComputation.h"
#include "levels/Freshness.h"
#include "plot/ChartLayout.h"
#include "plot/ChartRenderer.h"
#include "plot/ColorBand.h"
#include "plot/PlotAxis.h"
#include "plot/PlotChart.h"
#include "plot/PlotLegend.h"
#include "plot/PlotSeries.h"
#include "plot/PlotTime.h"
#include "report/Completeness.h"
#include "report/Pagination.h"
#include "report/ProfileDates.h"
#include "work/TaskErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <set>
#include <span>

namespace {

// Page geometry in points (1/72 inch) on A4 portrait.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMarginX = 42;
constexpr double kContentTop = 66;
// The frame's footer sits below this line, 54 points above the page's bottom edge.
constexpr double kContentBottom = kPageHeight - 54;
constexpr double kContentWidth = kPageWidth - 2 * kMarginX;
// 787.89 - 66 = 721.89 points of height for blocks on each page; paginate fills pages up to this.
constexpr double kContentHeight = kContentBottom - kContentTop;
// Text is laid out in points; the writer works at a resolution fine enough for the plot layer's lines.
constexpr int kResolution = 1200;
// One pixel of a chart is half a point: the reduction keeps a minimum and a maximum every 0.18 mm, finer
// than a printed line can show.
constexpr double kChartPixel = 0.5;
// A type with 23 channels in one area becomes three charts of 10, 10 and 3; ten also matches the
// ten seriesColors, so no colour repeats inside one chart.
constexpr int kSeriesPerChart = 10;
constexpr double kRowHeight = 13;
// Besides the header's own height, rows pass this as the room a repeated header takes when the row
// opens a page, and the writer paints that header exactly this tall at the content top.
constexpr double kHeaderRowHeight = 15;
// A chart block is this plus 12 points; the painters take 4 off the top and 8 off the bottom, so
// the chart itself is 330 points, which is 660 chart pixels at kChartPixel.
constexpr double kChartHeight = 330;

// Used both for a level's line and for its label, so the two always match.
const QColor kAlarmColor(0xA3, 0x00, 0x1B);
const QColor kAlertColor(0xE0, 0x9A, 0x10);
// The thin rule under table rows, under the page header and the dotted leaders of the contents.
const QColor kRuleColor(0x99, 0x99, 0x99);
const QColor kHeaderFill(0xE8, 0xEC, 0xF2);

// The size is in painter units: on a page scaled to points, textFont(8) is 8 points; inside a
// chart, where the painter is scaled by kChartPixel, textFont(14) draws at 7 points.
QFont textFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Three decimals, e.g. 1.23456 gives "1.235"; NaN and infinities give "-" so empty results read as
// a dash in tables.
QString valueText(double value) {
    return std::isfinite(value) ? QString::number(value, 'f', 3) : QStringLiteral("-");
}

QString timeText(double ms) {
    return wallClockText(ms);
}

// Any level other than Alarm is named as an alert level.
QString levelName(LevelState level) {
    return level == LevelState::Alarm ? QStringLiteral("경보") : QStringLiteral("주의");
}

// In each table built here the shares add up to 1.0, so the columns fill the content width
// exactly.
struct Column {
    QString title;
    double width; // share of the content width
    Qt::Alignment align = Qt::AlignLeft;
};

using Paint = std::function<void(QPainter&, const QRectF&)>;

// One vertical piece of the report: layout is what paginate sees, paint draws it in its rect. A
// chart block leaves paint empty and names its entry in ReportLayout::charts() instead.
struct Block {
    PageBlock layout;
    Paint paint;
    Paint header;   // a table's header, painted again above a row that opens a page
    int chart = -1; // index of the chart it draws, for progress
};

// Cells are inset 3 points on each side and cut with an ellipsis to fit; a row with fewer cells
// than columns leaves the rest blank, since QStringList::value gives an empty string past the end.
// save/restore keeps the font and pen from leaking into the next block.
void paintRow(QPainter& painter, const QRectF& rect, const std::vector<Column>& columns,
              const QStringList& cells, bool header) {
    painter.save();
    if (header)
        painter.fillRect(rect, kHeaderFill);
    painter.setFont(textFont(8, header));
    painter.setPen(Qt::black);
    double x = rect.left();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double width = columns[c].width * rect.width();
        const QRectF cell(x + 3, rect.top(), width - 6, rect.height());
        const QString text =
            painter.fontMetrics().elidedText(cells.value(qsizetype(c)), Qt::ElideRight, int(cell.width()));
        painter.drawText(cell, int(columns[c].align | Qt::AlignVCenter), text);
        x += width;
    }
    painter.setPen(QPen(kRuleColor, 0.4));
    painter.drawLine(QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.bottom()));
    painter.restore();
}

// A chart of one area and sensor type: up to kSeriesPerChart channels.
struct ChartSpec {
    QString title;
    QString unit;
    // One time column shared by all of the chart's series; each values entry must line up with it
    // row for row.
    DataColumn times;
    std::vector<DataColumn> values;
    QStringList names;
    std::vector<std::pair<double, bool>> levels; // (level, is alarm)
    // Rows after which the readings pause for longer than a gap: the line is broken there, so that a
    // chart shows missing data as missing rather than as a straight line across it.
    std::vector<std::size_t> breaks;
};

// A column with one more row after each break row: for the times the middle of the pause (so they stay in
// order), for readings an empty one (NaN), which the plot layer does not join across. The column itself
// without breaks.
DataColumn brokenAt(const DataColumn& column, const std::vector<std::size_t>& breaks, bool isTime) {
    if (breaks.empty() || column->empty())
        return column;
    auto broken = std::make_shared<std::vector<double>>();
    broken->reserve(column->size() + breaks.size());
    const std::vector<double>& rows = *column;
    std::size_t next = 0;
    // Times [0, 10, 100, 110] with breaks [1] become [0, 10, 55, 100, 110], and readings [a, b, c,
    // d] become [a, b, NaN, c, d], so the line stops at b and resumes at c. Breaks must be
    // ascending for next to find them all.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        broken->push_back(rows[i]);
        if (next < breaks.size() && breaks[next] == i) {
            // The min keeps a break on the last row inside the column; then after equals the row
            // itself and the added time repeats it.
            const double after = rows[std::min(i + 1, rows.size() - 1)];
            broken->push_back(isTime ? (rows[i] + after) / 2 : std::numeric_limits<double>::quiet_NaN());
            ++next;
        }
    }
    return broken;
}

// The rows after which the times pause for longer than a gap (kGapIntervals usual intervals).
std::vector<std::size_t> gapBreaks(const std::vector<double>& times) {
    std::vector<std::size_t> breaks;
    // When the product is not positive, for instance a zero median interval, nothing counts as a
    // pause and no breaks are returned.
    const double longest = kGapIntervals * medianIntervalMs(times);
    if (longest <= 0)
        return breaks;
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The index recorded is the row before the pause: with a median of 10 minutes, a step of
        // more than kGapIntervals times 10 minutes between rows 3 and 4 gives break 3.
        if (times[i] - times[i - 1] > longest)
            breaks.push_back(i - 1);
    }
    return breaks;
}

// Built once on first use; callers take an index modulo the size, so series eleven and on reuse
// colours from the start.
const std::vector<QColor>& seriesColors() {
    static const std::vector<QColor> colors{QColor(0x1F, 0x77, 0xB4), QColor(0xFF, 0x7F, 0x0E),
                                            QColor(0x2C, 0xA0, 0x2C), QColor(0xD6, 0x27, 0x28),
                                            QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B),
                                            QColor(0xE3, 0x77, 0xC2), QColor(0x7F, 0x7F, 0x7F),
                                            QColor(0xBC, 0xBD, 0x22), QColor(0x17, 0xBE, 0xCF)};
    return colors;
}

void paintChart(QPainter& painter, const QRectF& rect, const ChartSpec& spec, const ReportPeriod& period) {
    PlotChart chart;
    chart.setTitle(spec.title);
    chart.setTitleFont(textFont(20, true));
    chart.setMargins(QMargins(4, 4, 12, 4));
    PlotAxis* time = chart.horizontalAxis(0);
    time->setScale(AxisScale::DateTime);
    // Periods longer than about two months show the year in the time labels, where "MM-dd" would
    // be ambiguous.
    const bool longPeriod = period.dayCount() > 62;
    time->setLabelFormat(longPeriod ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd"), false);
    time->setLabelFont(textFont(15));
    // The time axis always spans the whole period, so an area whose readings start late shows an
    // empty stretch rather than a stretched line.
    time->setRange(period.startMs(), period.endMs());
    PlotAxis* value = chart.verticalAxis();
    value->setLabelFont(textFont(15));
    value->setTitleFont(textFont(15));
    value->setTitle(spec.unit);
    chart.legend()->setFont(textFont(14));
    chart.legend()->setBackgroundColor(Qt::white);
    chart.legend()->setTextColor(Qt::black);
    const DataColumn times = brokenAt(spec.times, spec.breaks, true);
    for (std::size_t s = 0; s < spec.values.size(); ++s) {
        PlotSeries* series = chart.addSeries(SeriesKind::Time);
        series->setData(times, brokenAt(spec.values[s], spec.breaks, false));
        series->setTitle(spec.names.value(qsizetype(s)));
        series->setColor(seriesColors()[s % seriesColors().size()]);
        series->setLineWidth(1);
        series->setMarkersVisible(false);
    }
    // The value axis spans the data; a level line is drawn where it falls within it, so readings far
    // below their levels are not flattened against a level that is far away.
    double low = 0;
    double high = 0;
    // Without any data to measure, the axis falls back to -1..1 so the chart still renders with a
    // usable scale.
    const bool hasData = chart.dataExtent(value, low, high);
    if (hasData)
        chart.fitToData(value, 0.08);
    else
        value->setRange(-1, 1);
    std::vector<std::pair<double, bool>> drawn;
    for (const auto& [level, alarm] : spec.levels) {
        // Each level is tried at both signs, since readings can move either way: with an alarm of
        // 20 and a fitted axis of -25..5 only the line at -20 is drawn; with -5..12 neither is.
        for (const double at : {level, -level}) {
            if (at >= value->minimum() && at <= value->maximum()) {
                ColorBand* band = chart.addBand(value);
                // A transparent band whose two edges coincide draws as a single horizontal line in
                // the level's colour.
                band->setFillColor(Qt::transparent);
                band->setEdgesDraggable(false);
                band->setEdgeColor(alarm ? kAlarmColor : kAlertColor);
                band->setRange(at, at);
                drawn.push_back({at, alarm});
            }
        }
    }
    painter.save();
    painter.translate(rect.topLeft());
    // From here the chart works in chart pixels: a 511.28-point wide rect becomes a 1022-pixel
    // wide bounds.
    painter.scale(kChartPixel, kChartPixel);
    const QRect bounds(0, 0, int(rect.width() / kChartPixel), int(rect.height() / kChartPixel));
    const PlotLayout layout = ::renderChart(chart, painter, bounds);
    // Labels of the level lines at the plot's right edge.
    const PixelMapping vertical = verticalMapping(chart, layout);
    const QRect area = layout.areaRects.front();
    painter.setFont(textFont(14, true));
    for (const auto& [at, alarm] : drawn) {
        const double y = vertical.toPixel(at);
        painter.setPen(alarm ? kAlarmColor : kAlertColor);
        const QString label =
            (alarm ? QStringLiteral("경보 ") : QStringLiteral("주의 ")) + QString::number(at, 'g', 6);
        painter.drawText(QRectF(area.left(), y - 18, area.width() - 4, 17),
                         int(Qt::AlignRight | Qt::AlignBottom), label);
    }
    // Undoing the translation and scale returns the painter to points for the next block.
    painter.restore();
}

// The readings of a channel as drawn: less its offset (an inclinometer's base reading).
DataColumn drawnValues(const std::vector<double>& values, double offset,
                       const std::shared_ptr<const void>& owner) {
    // Without an offset the column refers to values themselves under owner; chartsSection passes
    // an empty owner, so those values must stay alive while the report is written. Otherwise a
    // shifted copy is made: offset 12.5 and reading 13.0 draw as 0.5.
    if (offset == 0 || std::isnan(offset))
        return DataColumn(owner, &values);
    auto shifted = std::make_shared<std::vector<double>>(values);
    for (double& v : *shifted)
        v -= offset;
    return shifted;
}

// An inclinometer's displacements over the period against its base reading, with what its charts need.
struct InclinometerSpec {
    QString title;
    // Computed once per area in inclinometersSection and read by both chart closures and by the
    // rate table.
    std::shared_ptr<const DisplacementTable> table;
    InclinometerGeometry geometry;
    // Indexes into table->times, spread by spreadProfileRows over the readings before the period's
    // end.
    std::vector<std::size_t> profileRows;
};

// At most six profile dates, drawn as six series per direction with the first six colours.
constexpr int kProfileDates = 6;

// Renders a chart of the plot layer into rect at the report's chart scale.
void renderChartAt(PlotChart& chart, QPainter& painter, const QRectF& rect) {
    // The same point-to-pixel scaling as paintChart, for the inclinometer charts.
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(kChartPixel, kChartPixel);
    ::renderChart(chart, painter,
                  QRect(0, 0, int(rect.width() / kChartPixel), int(rect.height() / kChartPixel)));
    painter.restore();
}

// The common title, margins, value axis fonts and legend of the inclinometer charts; callers set
// up the horizontal axes themselves.
void styleChart(PlotChart& chart, const QString& title) {
    chart.setTitle(title);
    chart.setTitleFont(textFont(20, true));
    chart.setMargins(QMargins(4, 4, 12, 4));
    chart.verticalAxis()->setLabelFont(textFont(15));
    chart.verticalAxis()->setTitleFont(textFont(15));
    chart.legend()->setFont(textFont(14));
    chart.legend()->setBackgroundColor(Qt::white);
    chart.legend()->setTextColor(Qt::black);
}

// The profiles at the chosen dates, X and Y side by side over the depth.
void paintProfiles(QPainter& painter, const QRectF& rect, const InclinometerSpec& spec) {
    // Two plot areas side by side: the first horizontal axis takes 0..0.47 of the width and a
    // second area takes 0.53..1.0, leaving a gap between the X and Y profiles.
    PlotChart chart;
    styleChart(chart, spec.title + QStringLiteral(" · 변위 단면 (기준일 대비)"));
    PlotAxis* depth = chart.verticalAxis();
    depth->setTitle(QStringLiteral("깊이 (m)"));
    depth->setRange(spec.geometry.bottomDepth(), 0);
    chart.horizontalAxis(0)->setPlacement(0.0, 0.47);
    chart.addArea(0.53, 1.0);
    const QStringList titles{QStringLiteral("X (A-B) mm"), QStringLiteral("Y (C-D) mm")};
    for (int direction = 0; direction < 2; ++direction) {
        PlotAxis* axis = chart.horizontalAxis(direction);
        axis->setTitle(titles.at(direction));
        axis->setTitleFont(textFont(15));
        axis->setLabelFont(textFont(15));
        // One series per chosen date in each direction; only the X series enter the legend, so
        // each date is listed once.
        for (std::size_t k = 0; k < spec.profileRows.size(); ++k) {
            const std::size_t row = spec.profileRows[k];
            const ProfilePoints points = profilePoints(*spec.table, row, direction, spec.geometry);
            PlotSeries* series = chart.addSeries(SeriesKind::HorizontalLine, direction);
            series->setData(points.displacement, points.depth);
            series->setTitle(wallClockText(spec.table->times[row]));
            series->setColor(seriesColors()[k % seriesColors().size()]);
            series->setLineWidth(2);
            series->setMarkersVisible(true);
            series->setMarkerSize(QSize(5, 5));
            series->setInLegend(direction == 0);
        }
        double low = 0;
        double high = 0;
        if (chart.dataExtent(axis, low, high)) {
            // The range is kept symmetric around zero and at least ±0.55: low -3 and high 1.2 give
            // reach 3.3, so -3.3..3.3; a largest value of 0.1 still gives ±0.55.
            const double reach = std::max({std::abs(low), std::abs(high), 0.5}) * 1.1;
            axis->setRange(-reach, reach);
        }
    }
    renderChartAt(chart, painter, rect);
}

// The resultant movement of the casing top and of the level that moved most, over the period.
void paintMovement(QPainter& painter, const QRectF& rect, const InclinometerSpec& spec,
                   const ReportPeriod& period) {
    PlotChart chart;
    styleChart(chart, spec.title + QStringLiteral(" · 시간에 따른 변위 (합성)"));
    PlotAxis* time = chart.horizontalAxis(0);
    time->setScale(AxisScale::DateTime);
    time->setLabelFormat(period.dayCount() > 62 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd"),
                         false);
    time->setLabelFont(textFont(15));
    time->setRange(period.startMs(), period.endMs());
    chart.verticalAxis()->setTitle(QStringLiteral("mm"));
    const Movement::LevelHistory top = Movement::topHistory(*spec.table);
    // A negative result means no level was found, and only the top's history is drawn.
    const int level = Movement::levelOfLargestMovement(*spec.table);
    std::vector<std::pair<QString, std::vector<double>>> drawn{{QStringLiteral("상단"), top.resultant}};
    if (level >= 0) {
        // The label gives the depth with one decimal, e.g. 12.5 m.
        const double depth = spec.geometry.levelDepth(level, spec.table->levelCount());
        drawn.push_back({QStringLiteral("가장 많이 움직인 깊이 %1 m").arg(depth, 0, 'f', 1),
                         Movement::levelHistory(*spec.table, level).resultant});
    }
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        PlotSeries* series = chart.addSeries(SeriesKind::Time);
        series->setData(spec.table->times, drawn[k].second);
        series->setTitle(drawn[k].first);
        // At most two series are drawn here, so k stays inside the colour list without a modulo.
        series->setColor(seriesColors()[k]);
        series->setLineWidth(1);
        series->setMarkersVisible(false);
    }
    // When fitting finds nothing, the axis falls back to -1..1 as in paintChart.
    if (!chart.fitToData(chart.verticalAxis(), 0.08))
        chart.verticalAxis()->setRange(-1, 1);
    renderChartAt(chart, painter, rect);
}

// Turns the chosen sections into blocks, numbered section titles and chart painters. It holds
// references, so input, content and sections must outlive it; build is called once before the
// accessors are read.
class ReportLayout {
public:
    ReportLayout(const ReportInput& input, const ReportContent& content, const ReportSections& sections)
        : input_(input), content_(content), sections_(sections) {}

    void build();
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<QString>& sectionTitles() const { return titles_; }
    // The charts in page order, each drawn when its page is reached.
    const std::vector<Paint>& charts() const { return charts_; }

private:
    int openSection(const QString& title);
    void heading(const QString& text, int section, bool newPage);
    void subheading(const QString& text);
    void paragraph(const QString& text);
    void table(const std::vector<Column>& columns, const std::vector<QStringList>& rows);
    void summarySection();
    void eventsSection();
    void completenessSection();
    void chartsSection();
    void inclinometersSection();
    void addChart(double height, Paint paint);

    const ReportInput& input_;
    const ReportContent& content_;
    const ReportSections& sections_;
    std::vector<Block> blocks_;
    std::vector<QString> titles_;
    std::vector<Paint> charts_;
};

int ReportLayout::openSection(const QString& title) {
    // Titles are numbered in the order sections are opened: the third section opened reads "3. "
    // followed by its title. The returned index is the one headings pass to paginate.
    titles_.push_back(QStringLiteral("%1. %2").arg(titles_.size() + 1).arg(title));
    return int(titles_.size()) - 1;
}

void ReportLayout::heading(const QString& text, int section, bool newPage) {
    Block block;
    // A 30-point block with the text bottom-aligned 8 points above its foot and a rule 5 points
    // above it; the section index lets paginate record the page the section starts on.
    block.layout = {30, newPage, section, 0, true};
    block.paint = [text](QPainter& painter, const QRectF& rect) {
        painter.setFont(textFont(15, true));
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(0, 0, 0, -8), int(Qt::AlignLeft | Qt::AlignBottom), text);
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(rect.left(), rect.bottom() - 5), QPointF(rect.right(), rect.bottom() - 5));
    };
    blocks_.push_back(std::move(block));
}

void ReportLayout::subheading(const QString& text) {
    Block block;
    // A 24-point bold line carrying no section index.
    block.layout = {24, false, -1, 0, true};
    block.paint = [text](QPainter& painter, const QRectF& rect) {
        painter.setFont(textFont(10, true));
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(0, 0, 0, -4), int(Qt::AlignLeft | Qt::AlignBottom), text);
    };
    blocks_.push_back(std::move(block));
}

void ReportLayout::paragraph(const QString& text) {
    Block block;
    // A single 18-point line of text with no wrapping.
    block.layout = {18, false, -1, 0, false};
    block.paint = [text](QPainter& painter, const QRectF& rect) {
        painter.setFont(textFont(9));
        painter.setPen(Qt::black);
        painter.drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter), text);
    };
    blocks_.push_back(std::move(block));
}

// The header block is added once; every row carries the same header painter so the writer can
// paint it again when that row opens a page. Columns and cells are copied into the closures, so
// the blocks do not depend on the caller's vectors. With no rows, only the header and the spacer
// are added.
void ReportLayout::table(const std::vector<Column>& columns, const std::vector<QStringList>& rows) {
    QStringList titles;
    for (const Column& column : columns)
        titles << column.title;
    const Paint header = [columns, titles](QPainter& painter, const QRectF& rect) {
        paintRow(painter, rect, columns, titles, true);
    };
    Block head;
    head.layout = {kHeaderRowHeight, false, -1, 0, true};
    head.paint = header;
    blocks_.push_back(head);
    for (const QStringList& row : rows) {
        Block block;
        block.layout = {kRowHeight, false, -1, kHeaderRowHeight, false};
        block.paint = [columns, row](QPainter& painter, const QRectF& rect) {
            paintRow(painter, rect, columns, row, false);
        };
        block.header = header;
        blocks_.push_back(std::move(block));
    }
    Block space;
    // An empty 8-point spacer separates the table from whatever follows.
    space.layout = {8, false, -1, 0, false};
    space.paint = [](QPainter&, const QRectF&) {};
    blocks_.push_back(std::move(space));
}

void ReportLayout::summarySection() {
    const int section = openSection(QStringLiteral("요약"));
    heading(titles_.back(), section, true);
    const std::vector<Column> columns{{QStringLiteral("채널"), 0.06, Qt::AlignRight},
                                      {QStringLiteral("수신 / 예상"), 0.25, Qt::AlignRight},
                                      {QStringLiteral("최근 데이터"), 0.18},
                                      {QStringLiteral("경보"), 0.05, Qt::AlignRight},
                                      {QStringLiteral("주의"), 0.05, Qt::AlignRight},
                                      {QStringLiteral("지연"), 0.05, Qt::AlignRight},
                                      {QStringLiteral("최대 절대값 (채널, 시각)"), 0.36}};
    // summaries[a] and input_.areas[a] must describe the same area, since the subheading takes its
    // type names from the input by the same index.
    for (std::size_t a = 0; a < content_.summaries.size(); ++a) {
        const AreaSummary& area = content_.summaries[a];
        const QString types = input_.areas[a].typeNames;
        subheading(QStringLiteral("%1 · %2%3")
                       .arg(area.letter, area.name,
                            types.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(types)));
        // Received against expected as a percent; with nothing expected it reads 100. The text is
        // capped at 100, so 950 of 1000 shows "950 / 1000 (95.0 %)" and 1020 of 1000 shows 100.0.
        const double share =
            area.expected > 0 ? 100.0 * double(area.received) / double(area.expected) : 100.0;
        const QString largest = area.largest ? QStringLiteral("%1 (%2, %3)")
                                                   .arg(valueText(area.largest->value), area.largest->code,
                                                        timeText(area.largest->timeMs))
                                             : QStringLiteral("-");
        table(columns, {{QString::number(area.channels),
                         QStringLiteral("%1 / %2 (%3 %)")
                             .arg(area.received)
                             .arg(area.expected)
                             .arg(QString::number(std::min(share, 100.0), 'f', 1)),
                         area.latestMs ? timeText(*area.latestMs) : QStringLiteral("없음"),
                         QString::number(area.alarm), QString::number(area.alert),
                         QString::number(area.stale), largest}});
    }
}

void ReportLayout::eventsSection() {
    const int section = openSection(QStringLiteral("경보 · 주의 발생"));
    heading(titles_.back(), section, true);
    // With no events the section is a single sentence and no table.
    if (content_.events.empty()) {
        paragraph(QStringLiteral("기간 중 주의 또는 경보 수준을 넘은 채널이 없습니다."));
        return;
    }
    paragraph(QStringLiteral("%1건").arg(content_.events.size()));
    const std::vector<Column> columns{{QStringLiteral("채널"), 0.12},
                                      {QStringLiteral("수준"), 0.07},
                                      {QStringLiteral("처음 넘은 시각"), 0.2},
                                      {QStringLiteral("돌아온 시각"), 0.2},
                                      {QStringLiteral("극값"), 0.13, Qt::AlignRight},
                                      {QStringLiteral("극값 시각"), 0.28}};
    std::vector<QStringList> rows;
    rows.reserve(content_.events.size());
    // An event without a time of return is still over its level at the period's end and shows a
    // word in place of that time.
    for (const LevelEvent& event : content_.events) {
        rows.push_back({event.code, levelName(event.level), timeText(event.firstOverMs),
                        event.backUnderMs ? timeText(*event.backUnderMs) : QStringLiteral("계속"),
                        valueText(event.extremeValue), timeText(event.extremeMs)});
    }
    table(columns, rows);
}

void ReportLayout::completenessSection() {
    const int section = openSection(QStringLiteral("데이터 수신"));
    heading(titles_.back(), section, true);
    paragraph(QStringLiteral("누락: 평소 간격(중앙값)의 %1배보다 긴 공백").arg(kGapIntervals));
    const std::vector<Column> columns{{QStringLiteral("채널"), 0.12},
                                      {QStringLiteral("간격"), 0.09, Qt::AlignRight},
                                      {QStringLiteral("수신"), 0.1, Qt::AlignRight},
                                      {QStringLiteral("예상"), 0.1, Qt::AlignRight},
                                      {QStringLiteral("비율"), 0.09, Qt::AlignRight},
                                      {QStringLiteral("누락 구간"), 0.5}};
    // completeness[a] is read with summaries[a], so both lists must be in the same area order.
    for (std::size_t a = 0; a < content_.completeness.size(); ++a) {
        const AreaSummary& area = content_.summaries[a];
        const double share =
            area.expected > 0 ? std::min(1.0, double(area.received) / double(area.expected)) : 1.0;
        Block bar;
        bar.layout = {26, false, -1, 0, true};
        const QString title = QStringLiteral("%1 · %2").arg(area.letter, area.name);
        bar.paint = [title, share](QPainter& painter, const QRectF& rect) {
            painter.setFont(textFont(10, true));
            painter.setPen(Qt::black);
            const QRectF text(rect.left(), rect.top() + 6, rect.width() * 0.45, rect.height() - 6);
            painter.drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), title);
            // The track takes 0.4 of the width from 47 %; a share of 0.8 fills 80 % of it in
            // orange, and 0.99 or more fills it in green.
            const QRectF track(rect.left() + rect.width() * 0.47, rect.top() + 12, rect.width() * 0.4, 9);
            painter.fillRect(track, QColor(0xDD, 0xDD, 0xDD));
            painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * share, track.height())),
                             share >= 0.99 ? QColor(0x2C, 0x8C, 0x3C) : QColor(0xD0, 0x7A, 0x10));
            painter.setFont(textFont(9));
            painter.drawText(QRectF(track.right() + 6, track.top() - 3, rect.right() - track.right() - 6, 15),
                             int(Qt::AlignLeft | Qt::AlignVCenter),
                             QString::number(share * 100, 'f', 1) + QStringLiteral(" %"));
        };
        blocks_.push_back(std::move(bar));
        std::vector<QStringList> rows;
        for (const ChannelCompleteness& channel : content_.completeness[a]) {
            // Five cells; a sixth, the gap text or a word for none, is appended below.
            QStringList row{channel.code, ageText(channel.intervalMs), QString::number(channel.received),
                            QString::number(channel.expected),
                            QString::number(channel.share() * 100, 'f', 1) + QStringLiteral(" %")};
            if (channel.gaps.empty()) {
                rows.push_back(row << QStringLiteral("없음"));
                continue;
            }
            bool first = true;
            // A channel with three gaps gives three rows: the first carries the channel's figures,
            // the next two only the gap in the last column.
            for (const DataGap& gap : channel.gaps) {
                const QString text =
                    QStringLiteral("%1 ~ %2 (%3)")
                        .arg(timeText(gap.startMs), timeText(gap.endMs), ageText(gap.durationMs()));
                rows.push_back(
                    first ? QStringList(row) << text
                          : QStringList{QString(), QString(), QString(), QString(), QString(), text});
                first = false;
            }
        }
        table(columns, rows);
    }
}

void ReportLayout::chartsSection() {
    const int section = openSection(QStringLiteral("차트"));
    heading(titles_.back(), section, true);
    // The input outlives the writing: its columns are drawn where they are.
    const std::shared_ptr<const void> owner;
    for (const ReportArea& area : input_.areas) {
        // Channels are grouped by type in ascending type order, each group keeping the input's
        // channel order.
        std::map<int, std::vector<std::size_t>> byType;
        for (std::size_t c = 0; c < area.channels.size(); ++c)
            byType[area.channels[c].type].push_back(c);
        const DataColumn times(owner, &area.readings.times);
        const std::vector<std::size_t> breaks = gapBreaks(area.readings.times);
        for (const auto& [type, channels] : byType) {
            // Rounds up, so 23 channels of one type make 3 charts.
            const int parts = int((channels.size() + kSeriesPerChart - 1) / kSeriesPerChart);
            for (int part = 0; part < parts; ++part) {
                ChartSpec spec;
                spec.times = times;
                spec.breaks = breaks;
                std::set<std::pair<double, bool>> levels;
                const std::size_t from = std::size_t(part) * kSeriesPerChart;
                const std::size_t to = std::min(channels.size(), from + kSeriesPerChart);
                for (std::size_t k = from; k < to; ++k) {
                    const ReportChannel& channel = area.channels[channels[k]];
                    // A channel without a readings column draws as an empty series instead of
                    // reading past the end.
                    static const std::vector<double> none;
                    const std::vector<double>& values =
                        channels[k] < area.readings.values.size() ? area.readings.values[channels[k]] : none;
                    spec.values.push_back(drawnValues(values, channel.offset, owner));
                    spec.names << channel.code;
                    // An alert level at or above the channel's alarm level is left out, so only
                    // the alarm line shows; the set drops duplicates, so ten channels sharing one
                    // alarm level draw one line.
                    if (isLevel(channel.levels.alert) && !(channel.levels.alert >= channel.levels.alarm))
                        levels.insert({channel.levels.alert, false});
                    if (isLevel(channel.levels.alarm))
                        levels.insert({channel.levels.alarm, true});
                }
                spec.levels.assign(levels.begin(), levels.end());
                const bool inclinometer = type == SensorType::Inclinometer;
                // Unit and type name come from the first channel of the whole type, not of this
                // part, so every part of a split type has the same unit and name.
                const ReportChannel& first = area.channels[channels.front()];
                spec.unit = first.unit;
                spec.title =
                    QStringLiteral("%1 · %2 · %3%4%5")
                        .arg(area.letter, area.name,
                             first.typeName.isEmpty() ? QString::number(type) : first.typeName)
                        .arg(inclinometer ? QStringLiteral(" (기준일 대비 변위)") : QString())
                        .arg(parts > 1 ? QStringLiteral(" (%1/%2)").arg(part + 1).arg(parts) : QString());
                // The spec is moved into the closure and the period copied, so the painter holds
                // everything it needs when its page is reached.
                addChart(kChartHeight + 12, [spec = std::move(spec),
                                             period = input_.period](QPainter& painter, const QRectF& rect) {
                    paintChart(painter, rect.adjusted(0, 4, 0, -8), spec, period);
                });
            }
        }
    }
}

void ReportLayout::inclinometersSection() {
    int section = -1;
    for (const ReportArea& area : input_.areas) {
        std::vector<std::size_t> sensors;
        for (std::size_t c = 0; c < area.channels.size(); ++c) {
            // Only inclinometer channels that have a readings column take part.
            if (area.channels[c].type == SensorType::Inclinometer && c < area.readings.values.size())
                sensors.push_back(c);
        }
        // An area with fewer than two such channels gets no inclinometer charts.
        if (sensors.size() < 2)
            continue;
        // The section is opened at the first qualifying area, so a report without one has no
        // heading for it.
        if (section < 0) {
            section = openSection(QStringLiteral("지중경사계"));
            heading(titles_.back(), section, true);
        }
        std::vector<std::vector<double>> readings;
        std::vector<double> base;
        // Each sensor's readings are copied, with the channel's offset as its base reading, before
        // computing cumulative displacements.
        for (const std::size_t c : sensors) {
            readings.push_back(area.readings.values[c]);
            base.push_back(area.channels[c].offset);
        }
        auto spec = std::make_shared<InclinometerSpec>();
        spec->title = QStringLiteral("%1 · %2").arg(area.letter, area.name);
        spec->table = std::make_shared<const DisplacementTable>(
            computeDisplacements(area.readings.times, readings, base, DisplacementMode::Cumulative));
        // Only the level count is set on the geometry; its other fields keep their defaults.
        spec->geometry.levelCount = spec->table->levelCount();
        // Profiles of readings inside the period only: the read also holds the next midnight's.
        const std::vector<double>& times = spec->table->times;
        // lower_bound keeps the rows strictly before the period's end.
        const auto end = std::lower_bound(times.begin(), times.end(), input_.period.endMs());
        spec->profileRows = spreadProfileRows(
            std::span<const double>(times.data(), std::size_t(end - times.begin())), kProfileDates);
        subheading(spec->title);
        // Both closures share the same spec through the shared_ptr, so the table is computed once
        // and lives as long as the painters.
        addChart(kChartHeight + 12, [spec](QPainter& painter, const QRectF& rect) {
            paintProfiles(painter, rect.adjusted(0, 4, 0, -8), *spec);
        });
        // The movement chart is 0.7 of a chart's height, 231 points.
        addChart(kChartHeight * 0.7, [spec, period = input_.period](QPainter& painter, const QRectF& rect) {
            paintMovement(painter, rect.adjusted(0, 4, 0, -8), *spec, period);
        });
        subheading(QStringLiteral("%1 · 최근 변위 속도 (합성, mm/일)").arg(area.letter));
        std::vector<QStringList> rows;
        // One row per level: its depth, the latest rate over the last 1, 7 and 30 days and the
        // latest finite resultant; a result that is not finite shows "-".
        for (int level = 0; level < spec->table->levelCount(); ++level) {
            const Movement::LevelHistory history = Movement::levelHistory(*spec->table, level);
            QStringList row{
                QString::number(spec->geometry.levelDepth(level, spec->table->levelCount()), 'f', 1)};
            for (const double days : {1.0, 7.0, 30.0})
                row << valueText(Movement::latestRate(times, history.resultant, days));
            row << valueText(Movement::latestFinite(history.resultant).value);
            rows.push_back(row);
        }
        table({{QStringLiteral("깊이 (m)"), 0.2, Qt::AlignRight},
               {QStringLiteral("1일"), 0.2, Qt::AlignRight},
               {QStringLiteral("7일"), 0.2, Qt::AlignRight},
               {QStringLiteral("30일"), 0.2, Qt::AlignRight},
               {QStringLiteral("최근 변위 (mm)"), 0.2, Qt::AlignRight}},
              rows);
    }
}

void ReportLayout::addChart(double height, Paint paint) {
    Block block;
    block.layout = {height, false, -1, 0, false};
    // The block's chart index is the painter's position in charts_; the writer draws through it
    // because this block has no paint.
    block.chart = int(charts_.size());
    charts_.push_back(std::move(paint));
    blocks_.push_back(std::move(block));
}

// Sections always come in this fixed order, and only the chosen ones are opened, so with only
// events and charts chosen they are numbered 1 and 2.
void ReportLayout::build() {
    if (sections_.summary)
        summarySection();
    if (sections_.events)
        eventsSection();
    if (sections_.completeness)
        completenessSection();
    if (sections_.charts)
        chartsSection();
    if (sections_.inclinometers)
        inclinometersSection();
}

// Drawn on every page, the cover included: site and period in the header above a rule at 46
// points, and a 1-based "page / pages" in the footer.
void paintFrame(QPainter& painter, const ReportMeta& meta, const ReportPeriod& period, int page, int pages) {
    painter.setPen(Qt::black);
    painter.setFont(textFont(8));
    const QRectF header(kMarginX, 28, kContentWidth, 16);
    painter.drawText(header, int(Qt::AlignLeft | Qt::AlignVCenter),
                     QStringLiteral("%1 계측 보고서").arg(meta.site));
    painter.drawText(header, int(Qt::AlignRight | Qt::AlignVCenter),
                     QStringLiteral("기간 %1").arg(period.text()));
    painter.setPen(QPen(kRuleColor, 0.5));
    painter.drawLine(QPointF(kMarginX, 46), QPointF(kPageWidth - kMarginX, 46));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(kMarginX, kPageHeight - 40, kContentWidth, 16), int(Qt::AlignCenter),
                     QStringLiteral("%1 / %2").arg(page).arg(pages));
}

// The contents start at 380 points with 22 points per line, so five sections end near 518 points,
// well inside the page.
void paintCover(QPainter& painter, const ReportMeta& meta, const ReportPeriod& period,
                const std::vector<std::pair<QString, int>>& contents) {
    painter.setPen(Qt::black);
    painter.setFont(textFont(24, true));
    painter.drawText(QRectF(kMarginX, 150, kContentWidth, 40), int(Qt::AlignCenter),
                     QStringLiteral("계측 보고서"));
    painter.setFont(textFont(14));
    painter.drawText(QRectF(kMarginX, 200, kContentWidth, 24), int(Qt::AlignCenter), meta.site);
    painter.setFont(textFont(11));
    const QStringList lines{QStringLiteral("기간: %1 (%2일)").arg(period.text()).arg(period.dayCount()),
                            QStringLiteral("작성: %1").arg(meta.madeAt),
                            QStringLiteral("프로그램: %1").arg(meta.program)};
    double y = 250;
    for (const QString& line : lines) {
        painter.drawText(QRectF(kMarginX, y, kContentWidth, 18), int(Qt::AlignCenter), line);
        y += 20;
    }
    painter.setFont(textFont(13, true));
    y = 380;
    painter.drawText(QRectF(kMarginX + 60, y, kContentWidth - 120, 22), int(Qt::AlignLeft | Qt::AlignVCenter),
                     QStringLiteral("목차"));
    y += 28;
    painter.setFont(textFont(11));
    for (const auto& [title, page] : contents) {
        const QRectF line(kMarginX + 60, y, kContentWidth - 120, 18);
        painter.drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter), title);
        painter.drawText(line, int(Qt::AlignRight | Qt::AlignVCenter), QString::number(page));
        painter.setPen(QPen(kRuleColor, 0.4, Qt::DotLine));
        // A dotted leader from 150 points into the line to 30 points before its right edge,
        // between the title and the page number.
        painter.drawLine(QPointF(line.left() + 150, line.center().y() + 4),
                         QPointF(line.right() - 30, line.center().y() + 4));
        painter.setPen(Qt::black);
        y += 22;
    }
}

} // namespace

ReportPdf writeReportPdf(const ReportInput& input, const ReportContent& content, const ReportMeta& meta,
                         const ReportSections& sections, const ReportFeedback& feedback) {
    // Throws TaskCancelled when the caller asks to stop; it is checked before each block, so
    // cancelling takes effect at the next block and no result is returned.
    auto checkCancel = [&feedback] {
        if (feedback.cancelled && feedback.cancelled())
            throw TaskCancelled();
    };
    ReportLayout layout(input, content, sections);
    layout.build();
    std::vector<PageBlock> pageBlocks;
    for (const Block& block : layout.blocks())
        pageBlocks.push_back(block.layout);
    // The cover with the table of contents is page 1.
    const Pagination pages = paginate(pageBlocks, kContentHeight, int(layout.sectionTitles().size()), 1);
    ReportPdf result;
    // A report with no blocks still has the cover as one page.
    result.pageCount = std::max(pages.pageCount, 1);
    for (std::size_t s = 0; s < layout.sectionTitles().size(); ++s)
        result.contents.push_back({layout.sectionTitles()[s], pages.firstPageOfSection[s] + 1});

    // The PDF is written into result.bytes in memory; nothing reaches a file here.
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("%1 계측 보고서 %2").arg(meta.site, input.period.text()));
    writer.setCreator(meta.program);
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("the PDF writer did not start");
    // 1200 / 72 ≈ 16.67 device units per point.
    const double toPoints = kResolution / 72.0;
    // newPage leaves the painter's transform to the writer, so each page resets it and scales back
    // to points before painting the frame.
    auto beginPage = [&](int page) {
        painter.resetTransform();
        painter.scale(toPoints, toPoints);
        paintFrame(painter, meta, input.period, page + 1, result.pageCount);
    };
    beginPage(0);
    paintCover(painter, meta, input.period, result.contents);
    const int chartCount = int(layout.charts().size());
    int chartsDrawn = 0;
    int page = 0;
    const std::vector<Block>& blocks = layout.blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        checkCancel();
        const Block& block = blocks[b];
        const double top = kContentTop + pages.topOfBlock[b];
        // A page is opened only when a block's page differs from the current one; paginate's page
        // indexes must therefore only ascend.
        if (pages.pageOfBlock[b] != page) {
            page = pages.pageOfBlock[b];
            if (!writer.newPage())
                throw std::runtime_error("the PDF writer could not start a page");
            beginPage(page);
        }
        // The repeated header is painted at the content top, in the room the row's layout reserved
        // for it.
        if (pages.repeatsHeader[b] && block.header)
            block.header(painter, QRectF(kMarginX, kContentTop, kContentWidth, kHeaderRowHeight));
        const QRectF rect(kMarginX, top, kContentWidth, block.layout.height);
        if (block.chart >= 0) {
            ++chartsDrawn;
            // Progress is reported before the chart is drawn, e.g. the message with 3/12 while the
            // third of twelve charts renders.
            if (feedback.progress)
                feedback.progress(QStringLiteral("차트 그리는 중 %1/%2").arg(chartsDrawn).arg(chartCount),
                                  chartsDrawn, chartCount);
            layout.charts()[std::size_t(block.chart)](painter, rect);
        } else {
            block.paint(painter, rect);
        }
    }
    // Ending the painter finishes the PDF; only then does the buffer hold the complete document.
    painter.end();
    buffer.close();
    return result;
}
