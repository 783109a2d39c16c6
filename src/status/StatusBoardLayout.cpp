/*
 * Describes the status board statically: seven area pages, A to G, each holding groups of sensor
 * cells placed in pixel coordinates. The page list is built once and kept in a function-local
 * static. statusCells turns a group into one cell for every column and row pair, with its
 * sensor-code text and its rectangle. statusCaptions gives a caption for each column and a row
 * caption for each block.
 */
#include "status/StatusBoardLayout.h"

#include "data/InclinometerLayout.h"
#include "data/SensorCode.h"

namespace {

// Every sensor of the board is installed at measuring position 11.
constexpr int kBoardPosition = 11;

// One block at offset 0, for groups whose columns all sit in the first block.
const QList<int> kSingleBlock{0};

// Inclinometer grid: the levels in four bands of ten columns; a level is captioned with its depth in
// metres.
StatusGroup inclinometerGroup(const QString& letter) {
    // The ten x positions are reused in each band. Level n takes x xs[(n-1)%10] and block
    // (n-1)/10, whose offset from {0, 72, 144, 216} shifts it down; level 23 sits at x 175 in
    // block 2, 144 pixels lower.
    static const int xs[10] = {26, 100, 175, 250, 325, 399, 473, 548, 623, 698};
    StatusGroup group{QStringLiteral("inclinometerGroup") + letter,
                      QStringLiteral("지중경사계(mm)"),
                      QRect(14, 46, 779, 331),
                      SensorType::Inclinometer,
                      27,
                      {},
                      {{1, QStringLiteral("X"), 46}, {2, QStringLiteral("Y"), 73}},
                      {0, 72, 144, 216},
                      QRect(10, 0, 14, 16)};
    for (int n = 1; n <= InclinometerLayout::kLevels; ++n)
        group.columns.append({n,
                              letter + QStringLiteral("%1").arg(InclinometerLayout::levelDepthMetres(n), 2,
                                                                10, QLatin1Char('0')),
                              xs[(n - 1) % 10], (n - 1) / 10});
    return group;
}

QList<StatusColumn> numberedColumns(const QString& letter, const QList<int>& xs) {
    QList<StatusColumn> columns;
    for (int i = 0; i < xs.size(); ++i)
        columns.append({i + 1, letter + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), xs[i]});
    return columns;
}

const QList<int> kColumnsX{26, 101, 177, 253, 329, 405};
const QList<StatusRow> kSingleRow{{1, QString(), 46}};
// Channels 1 to 3 carry the captions a, b and c. Channel 0, captioned R, is the row that
// statusCells flags.
const QList<StatusRow> kLoadCellRows{{1, QStringLiteral("a"), 43},
                                     {2, QStringLiteral("b"), 66},
                                     {3, QStringLiteral("c"), 89},
                                     {0, QStringLiteral("R"), 124}};
const QRect kLoadCellRowCaption(7, 0, 15, 16);

// Takes the first count x positions: count 5 gives the columns at 26 to 329.
StatusGroup strainGroup(const QString& letter, int count) {
    return {QStringLiteral("strainGroup") + letter,
            QStringLiteral("변형률계(σ)"),
            QRect(14, 46, 491, 87),
            SensorType::StrainGauge,
            27,
            numberedColumns(letter, kColumnsX.mid(0, count)),
            kSingleRow,
            kSingleBlock,
            QRect()};
}

StatusGroup waterLevelGroup(const QString& letter, const QRect& geometry,
                            const QList<StatusColumn>& columns) {
    return {QStringLiteral("waterLevelGroup") + letter,
            QStringLiteral("지하수위계(m)"),
            geometry,
            SensorType::WaterLevel,
            27,
            columns,
            kSingleRow,
            kSingleBlock,
            QRect()};
}

StatusGroup loadCellGroup(const QString& letter, int width, const QList<int>& xs) {
    // Placed at y 146, under the strain and water-level groups, with its column captions at y 23.
    return {QStringLiteral("loadCellGroup") + letter,
            QStringLiteral("하중계(t)"),
            QRect(14, 146, width, 161),
            SensorType::LoadCell,
            23,
            numberedColumns(letter, xs),
            kLoadCellRows,
            kSingleBlock,
            kLoadCellRowCaption};
}

QList<StatusPage> buildPages() {
    const QString w1 = QStringLiteral("W1");
    const QString w11 = QStringLiteral("W1-1");
    const QString w2 = QStringLiteral("W2");
    // Each page lists its groups in drawing order. Page F shows only water-level point 3, "W2",
    // and page G only points 1 and 2.
    return {
        {QStringLiteral("areaAPage"),
         QStringLiteral("A"),
         QStringLiteral("AreaA"),
         QStringLiteral("출입구1 INC_1"),
         779,
         {inclinometerGroup(QStringLiteral("A"))}},
        {QStringLiteral("areaBPage"),
         QStringLiteral("B"),
         QStringLiteral("AreaB"),
         QStringLiteral("출입구1 INC_2"),
         779,
         {inclinometerGroup(QStringLiteral("B"))}},
        {QStringLiteral("areaCPage"),
         QStringLiteral("C"),
         QStringLiteral("AreaC"),
         QStringLiteral("출입구1"),
         771,
         {strainGroup(QStringLiteral("C"), 6),
          waterLevelGroup(QStringLiteral("C"), QRect(520, 46, 265, 87),
                          {{1, w1, 26}, {2, w11, 101}, {3, w2, 177}}),
          loadCellGroup(QStringLiteral("C"), 347, kColumnsX.mid(0, 4))}},
        {QStringLiteral("areaDPage"),
         QStringLiteral("D"),
         QStringLiteral("AreaD"),
         QStringLiteral("출입구2 INC_1"),
         779,
         {inclinometerGroup(QStringLiteral("D"))}},
        {QStringLiteral("areaEPage"),
         QStringLiteral("E"),
         QStringLiteral("AreaE"),
         QStringLiteral("출입구2 INC_2"),
         779,
         {inclinometerGroup(QStringLiteral("E"))}},
        {QStringLiteral("areaFPage"),
         QStringLiteral("F"),
         QStringLiteral("AreaF"),
         QStringLiteral("출입구2"),
         771,
         {strainGroup(QStringLiteral("F"), 5),
          waterLevelGroup(QStringLiteral("F"), QRect(520, 46, 121, 87), {{3, w2, 30}}),
          loadCellGroup(QStringLiteral("F"), 491, {26, 101, 177, 253, 329, 407})}},
        // The G page was never named for the catalogue: it keeps its design caption.
        {QStringLiteral("areaGPage"),
         QStringLiteral("G"),
         QString(),
         QStringLiteral("출입구2 지하수위"),
         771,
         {waterLevelGroup(QStringLiteral("G"), QRect(14, 49, 191, 87), {{1, w1, 26}, {2, w11, 101}})}},
    };
}

} // namespace

const QList<StatusPage>& statusBoardPages() {
    // Built on the first call. The returned reference stays valid for the rest of the program.
    static const QList<StatusPage> pages = buildPages();
    return pages;
}

QList<StatusCellPlace> statusCells(const StatusGroup& group, const QString& areaLetter) {
    using namespace StatusGeometry;
    QList<StatusCellPlace> cells;
    for (const StatusColumn& column : group.columns) {
        for (const StatusRow& row : group.rows) {
            // The code combines the first character of the area letter, which must therefore not
            // be empty, with the group's type, position 11, the column's point and the row's
            // channel. Cells come out column by column. A block index outside blockOffsets adds 0
            // to y.
            const SensorCode code{areaLetter.at(0), group.sensorType, kBoardPosition, column.point,
                                  row.channel};
            cells.append(
                {code.toString(),
                 QRect(column.x, row.y + group.blockOffsets.value(column.block), kCellWidth, kCellHeight),
                 group.sensorType == SensorType::LoadCell && row.channel == 0});
        }
    }
    return cells;
}

QList<StatusCaptionPlace> statusCaptions(const StatusGroup& group) {
    using namespace StatusGeometry;
    QList<StatusCaptionPlace> captions;
    // Each column's caption sits at captionY plus its block's offset. Row captions are repeated
    // for every block offset, one pixel below their row, and rows without a caption are skipped.
    // An inclinometer group therefore gets 40 column captions plus 8 X/Y captions.
    for (const StatusColumn& column : group.columns)
        captions.append(
            {column.caption, QRect(column.x, group.captionY + group.blockOffsets.value(column.block),
                                   kCellWidth, kCaptionHeight)});
    for (const int offset : group.blockOffsets) {
        for (const StatusRow& row : group.rows) {
            if (row.caption.isEmpty())
                continue;
            captions.append({row.caption,
                             QRect(group.rowCaption.x(), row.y + offset + 1, group.rowCaption.width(),
                                   group.rowCaption.height()),
                             true});
        }
    }
    return captions;
}
