/*
 * Writes a legacy BIFF8 (.xls) workbook in two passes. While rows arrive, each cell becomes a
 * fixed-size record; these are gathered in blocks of 32 rows and spilled, with their ROW records,
 * to a spool file in the temporary folder. Texts go into the shared string table, and each sheet
 * keeps its name, spool range, row count and widths. finish() then builds the globals (fonts,
 * formats, XFs, palette, sheet list, strings) and works out each sheet's stream position. It
 * copies the globals and every sheet's head, spooled body and tail into the Workbook stream of a
 * compound file at the target path. Only the first error text is kept.
 */
#include "export/XlsSink.h"

#include "export/WorkbookStyle.h"

#include <cmath>
#include <cstring>
#include <QDir>

namespace {

// cell() flushes the current block whenever a row falls in another block of 32 rows.
constexpr uint32_t rowsPerBlock = 32;

// Cell formats (XF indexes). Excel expects fifteen style formats and the default cell format first.
enum CellXf : uint16_t { DefaultXf = 15, HeadingXf, NumberXf, DateXf, TextXf, RateXf };
constexpr uint16_t numberFormatIndex = 164; // the first index free for a workbook's own formats
constexpr uint16_t dateFormatIndex = 165;
constexpr uint16_t rateFormatIndex = 166;
constexpr uint16_t regularFont = 0;
constexpr uint16_t boldFont = 5; // font index 4 does not exist in BIFF, so the fifth font is number 5

// The heading fill replaces one entry of the standard 56-colour palette.
constexpr uint8_t headingColourIndex = 0x1F;
// The 56 entries are colour indexes 8 to 63, in the order palette() writes them.
constexpr uint32_t standardPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Writes a 16-byte BOF body; kind names the substream, with globals() passing one value and
// sheetHead() another.
void bof(ByteSink& out, uint16_t kind) {
    biff::header(out, biff::Bof, 16);
    out.u16(0x0600); // BIFF8
    out.u16(kind);
    out.u16(0x0DBB); // build and year of the writing application, as Excel 97 wrote them
    out.u16(0x07CC);
    out.u32(0);
    out.u32(0x06); // lowest version that can read it: BIFF8
}

void eof(ByteSink& out) {
    biff::header(out, biff::Eof, 0);
}

// The body is built first because the header needs its length, which depends on the font name.
void font(ByteSink& out, bool bold) {
    ByteSink body;
    body.u16(uint16_t(workbook_style::fontPoints * 20)); // twips
    body.u16(0);
    body.u16(0x7FFF); // automatic colour
    body.u16(bold ? 700 : 400);
    body.u16(0);
    body.u8(0);
    body.u8(2); // swiss family
    body.u8(0);
    body.u8(0);
    biff::appendShortString(body, QString::fromLatin1(workbook_style::fontName));
    biff::header(out, biff::Font, uint16_t(body.size()));
    out.append(body.bytes());
}

// As with fonts, the body comes first so the header can carry its size.
void format(ByteSink& out, uint16_t index, const char* code) {
    ByteSink body;
    body.u16(index);
    biff::appendString(body, QString::fromLatin1(code));
    biff::header(out, biff::Format, uint16_t(body.size()));
    out.append(body.bytes());
}

struct XfLook {
    uint16_t font = regularFont;
    uint16_t format = 0;
    bool style = false;
    uint8_t fillColour = 0; // 0: no fill
};

// Writes a fixed 20-byte XF body; a non-zero fillColour, a palette index, turns on the solid
// pattern and becomes the foreground colour, otherwise a fixed default index is used.
void xf(ByteSink& out, const XfLook& look) {
    biff::header(out, biff::ExtendedFormat, 20);
    out.u16(look.font);
    out.u16(look.format);
    out.u16(look.style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell's parent is style 0
    out.u8(0x20);                          // general horizontal, bottom vertical alignment
    out.u8(0);
    out.u8(0);
    // Cell formats carry every attribute themselves instead of taking it from the style.
    out.u8(look.style ? 0x00 : 0xFC);
    out.u32(0);                               // no borders
    out.u32(look.fillColour ? 1u << 26 : 0u); // solid pattern
    const uint16_t foreground = look.fillColour ? look.fillColour : 0x40;
    out.u16(uint16_t(foreground | (0x41 << 7))); // background: the system window colour
}

// The record order fixes the XF indexes: the fifteen style XFs take 0 to 14 and the six cell XFs
// take 15 to 20 in the order of CellXf, so a change to either must change both.
void extendedFormats(ByteSink& out) {
    for (int i = 0; i < 15; ++i)
        xf(out, {regularFont, 0, true, 0});
    xf(out, {regularFont, 0, false, 0});                 // DefaultXf
    xf(out, {boldFont, 0, false, headingColourIndex});   // HeadingXf
    xf(out, {regularFont, numberFormatIndex, false, 0}); // NumberXf
    xf(out, {regularFont, dateFormatIndex, false, 0});   // DateXf
    xf(out, {regularFont, 49, false, 0});                // TextXf: built-in "@"
    xf(out, {regularFont, rateFormatIndex, false, 0});   // RateXf
}

// Entry i is colour index i + 8: headingColourIndex 0x1F is entry 23, which takes the heading fill
// instead of its standard colour. Each colour is red, green, blue and a zero byte.
void palette(ByteSink& out) {
    biff::header(out, biff::Palette, 2 + 56 * 4);
    out.u16(56);
    for (int i = 0; i < 56; ++i) {
        const uint32_t rgb =
            i + 8 == headingColourIndex ? workbook_style::headingFillRgb : standardPalette[i];
        out.u8(uint8_t(rgb >> 16));
        out.u8(uint8_t(rgb >> 8));
        out.u8(uint8_t(rgb));
        out.u8(0);
    }
}

// Copies the bytes of value into the record buffer and moves at past them; each cell writer's
// array is sized to the exact sum of its puts.
template <typename T> void put(char*& at, T value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

} // namespace

// Cell records wait in the spool until finish() can copy them after the globals, whose size is
// unknown until all strings are seen.
XlsSink::XlsSink() : spool_(QDir(QDir::tempPath()).filePath(QStringLiteral("geoclient-xls-XXXXXX"))) {}

XlsSink::~XlsSink() = default;

// Keeps only the first error text, so a later consequence does not hide the cause; returns false
// so callers can return fail(...) directly.
bool XlsSink::fail(const QString& text) {
    if (error_.isEmpty())
        error_ = text;
    return false;
}

// The target path is only remembered here: the workbook file is opened, truncated and written in
// finish().
bool XlsSink::open(const QString& path) {
    path_ = path;
    if (!spool_.open())
        return fail(spool_.errorString());
    spoolWriter_ = std::make_unique<BufferedFileWriter>(spool_);
    return true;
}

bool XlsSink::beginSheet(const QString& name) {
    Sheet sheet;
    sheet.name = name;
    // bodyStart marks where this sheet's cell records begin in the spool; endSheet() flushed the
    // previous sheet's block, so nothing of that sheet lands after this point.
    sheet.bodyStart = spoolWriter_->position();
    sheets_.push_back(std::move(sheet));
    blockIndex_ = 0;
    return true;
}

void XlsSink::cell(uint32_t row, int column, const char* record, int size) {
    // Cells must come in row order: a row in a new block of 32 flushes the current one, so row 33
    // (block 1) flushes rows 0 to 31 first.
    if (row / rowsPerBlock != blockIndex_) {
        flushBlock();
        blockIndex_ = row / rowsPerBlock;
    }
    // spans_ keeps, for each row of the block, the first column and one past the last written, for
    // that row's ROW record; rows tracks one past the highest row written.
    RowSpan& span = spans_[row % rowsPerBlock];
    span.first = std::min(span.first, uint16_t(column));
    span.end = std::max(span.end, uint16_t(column + 1));
    block_.append(record, size);
    sheets_.back().rows = std::max(sheets_.back().rows, row + 1);
}

void XlsSink::flushBlock() {
    // Rows whose span end is 0 got no cell and get no ROW record. The block's ROW records are
    // written before its cell records, and each span is reset for the next block.
    for (uint32_t i = 0; i < rowsPerBlock; ++i) {
        RowSpan& span = spans_[i];
        if (span.end == 0)
            continue;
        char record[20];
        char* at = record;
        put<uint16_t>(at, biff::Row);
        put<uint16_t>(at, 16);
        put<uint16_t>(at, uint16_t(blockIndex_ * rowsPerBlock + i));
        put<uint16_t>(at, span.first);
        put<uint16_t>(at, span.end);
        put<uint16_t>(at, 0x00FF); // 12.75 points, the height of a row of Arial 10
        put<uint32_t>(at, 0);
        put<uint32_t>(at, 0x000F0100); // a reserved bit Excel sets; default cell format 15
        spoolWriter_->write(record, sizeof record);
        span = RowSpan();
    }
    spoolWriter_->write(block_.bytes());
    block_.clear();
}

// The heading sits in row 0 as a LabelSst record whose 10-byte body holds row, column, XF and the
// string's SST index; adding an equal text again only raises the reference count.
void XlsSink::writeHeading(int column, const QString& text) {
    char record[14];
    char* at = record;
    put<uint16_t>(at, biff::LabelSst);
    put<uint16_t>(at, 10);
    put<uint16_t>(at, 0);
    put<uint16_t>(at, uint16_t(column));
    put<uint16_t>(at, HeadingXf);
    put<uint32_t>(at, strings_.add(text));
    cell(0, column, record, sizeof record);
}

// A NUMBER body is row, column, XF and the value as an 8-byte double: 14 bytes after the 4-byte
// header. Rows are stored in 16 bits, which dataRowsPerSheet keeps in range.
void XlsSink::writeNumberRecord(uint32_t row, int column, uint16_t format, double value) {
    char record[18];
    char* at = record;
    put<uint16_t>(at, biff::Number);
    put<uint16_t>(at, 14);
    put<uint16_t>(at, uint16_t(row));
    put<uint16_t>(at, uint16_t(column));
    put<uint16_t>(at, format);
    put<double>(at, value);
    cell(row, column, record, sizeof record);
}

// Rate columns get the four-decimal XF, all others the reading XF.
void XlsSink::writeNumber(uint32_t row, int column, double value, NumberLook look) {
    writeNumberRecord(row, column, look == NumberLook::Rate ? RateXf : NumberXf, value);
}

// A date is a number cell whose format shows it as a date.
void XlsSink::writeDate(uint32_t row, int column, double excelSerial) {
    writeNumberRecord(row, column, DateXf, excelSerial);
}

// Same layout as a heading, with the text XF; equal texts share one SST entry.
void XlsSink::writeText(uint32_t row, int column, const QString& text) {
    char record[14];
    char* at = record;
    put<uint16_t>(at, biff::LabelSst);
    put<uint16_t>(at, 10);
    put<uint16_t>(at, uint16_t(row));
    put<uint16_t>(at, uint16_t(column));
    put<uint16_t>(at, TextXf);
    put<uint32_t>(at, strings_.add(text));
    cell(row, column, record, sizeof record);
}

// Flushes the last block, closes the sheet's spool range, and gives an empty sheet at least one
// row for its DIMENSIONS record.
void XlsSink::endSheet(const ColumnWidths& widths) {
    flushBlock();
    Sheet& sheet = sheets_.back();
    sheet.bodyEnd = spoolWriter_->position();
    sheet.rows = std::max<uint32_t>(sheet.rows, 1);
    // Widths are stored in 1/256 of a digit: 10 digits become (10 + 0.71) * 256 = 2741.76, stored
    // as 2742.
    for (int c = 0; c < widths.columnCount(); ++c) {
        // Excel stores widths with the cell margins included, about 0.71 of a digit.
        sheet.widths.push_back(uint16_t(std::lround((widths.width(c) + 0.71) * 256)));
    }
}

// False before open(), when no spool writer exists yet.
bool XlsSink::failed() const {
    return spoolWriter_ && spoolWriter_->failed();
}

// Without a message of its own, a failed spool write is reported with the spool's name and reason
// and a hint about the temporary folder; otherwise the first recorded message is returned.
QString XlsSink::errorText() const {
    if (error_.isEmpty() && failed())
        return QStringLiteral(
                   "임시 파일 %1에 쓸 수 없습니다: %2. 임시 폴더에 공간이 남아 있는지 확인하십시오.")
            .arg(spool_.fileName(), spool_.errorString());
    return error_;
}

// Lays out BOF, code page, window, date mode, five fonts (four regular, then the bold one at index
// 5), three number formats, the XFs, the Normal style, the palette, one BoundSheet per sheet, the
// SST with its EXTSST, and EOF.
QByteArray XlsSink::globals(uint32_t firstSheetOffset, std::vector<qsizetype>* sheetOffsetFields) const {
    ByteSink out;
    bof(out, 0x0005);
    biff::header(out, biff::CodePage, 2);
    out.u16(1200); // texts are UTF-16
    biff::header(out, biff::Window1, 18);
    out.u16(0);
    out.u16(0);
    out.u16(0x4000);
    out.u16(0x2000);
    out.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    out.u16(0);      // active sheet
    out.u16(0);      // first tab shown
    out.u16(1);      // selected sheets
    out.u16(0x0258); // tab bar takes 60 % of the width
    biff::header(out, biff::DateMode, 2);
    out.u16(0); // dates count from 1900
    for (int i = 0; i < 4; ++i)
        font(out, false);
    font(out, true);
    format(out, numberFormatIndex, workbook_style::numberFormat);
    format(out, dateFormatIndex, workbook_style::dateFormat);
    format(out, rateFormatIndex, workbook_style::rateFormat);
    extendedFormats(out);
    biff::header(out, biff::Style, 4);
    out.u16(0x8000); // built-in style on XF 0
    out.u8(0);       // "Normal"
    out.u8(0xFF);
    palette(out);
    for (const Sheet& sheet : sheets_) {
        ByteSink body;
        body.u32(firstSheetOffset);
        body.u8(0); // visible
        body.u8(0); // worksheet
        biff::appendShortString(body, sheet.name);
        biff::header(out, biff::BoundSheet, uint16_t(body.size()));
        // The sheet offset is the first four bytes of the body, so the body's start in out is
        // where finish() overwrites it.
        sheetOffsetFields->push_back(out.size());
        out.append(body.bytes());
    }
    // The globals begin the stream, so out.size() is the SST's absolute stream position, which the
    // EXTSST index records.
    strings_.encode(out, uint32_t(out.size()));
    eof(out);
    return out.bytes();
}

// A sheet's head is its BOF, one COLINFO per column with the fitted width, and DIMENSIONS covering
// rows 0 to sheet.rows and columns 0 to the column count, both ends one past the last.
QByteArray XlsSink::sheetHead(const Sheet& sheet) const {
    ByteSink out;
    bof(out, 0x0010);
    for (size_t c = 0; c < sheet.widths.size(); ++c) {
        biff::header(out, biff::ColumnInfo, 12);
        out.u16(uint16_t(c));
        out.u16(uint16_t(c));
        out.u16(sheet.widths[c]);
        out.u16(DefaultXf);
        out.u16(0x0002); // width set by the writer, not the default
        out.u16(0);
    }
    biff::header(out, biff::Dimensions, 14);
    out.u32(0);
    out.u32(sheet.rows);
    out.u16(0);
    out.u16(uint16_t(sheet.widths.size()));
    out.u16(0);
    return out.bytes();
}

QByteArray XlsSink::sheetTail(bool first) const {
    ByteSink out;
    biff::header(out, biff::Window2, 18);
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the first sheet selected.
    out.u16(first ? 0x06B6 : 0x00B6);
    out.u16(0);
    out.u16(0);
    out.u16(0x40);
    out.zeros(10);
    eof(out);
    return out.bytes();
}

// An error from the workbook file's final flush comes first; otherwise the spool writer's.
int XlsSink::osError() const {
    if (osError_ != 0)
        return osError_;
    return spoolWriter_ ? spoolWriter_->osError() : 0;
}

bool XlsSink::finish(const std::function<bool()>& stillWanted) {
    // Everything spooled must be on disk before the spool is read back.
    if (!spoolWriter_->flush())
        return fail(QStringLiteral("임시 파일 %1: %2").arg(spool_.fileName(), spool_.errorString()));

    // The sheets' positions depend on the globals' size but not the other way round: lay out the
    // globals once with placeholder positions, then fill them in.
    std::vector<qsizetype> offsetFields;
    // The size of the globals does not depend on the offsets, so placeholders of 0 give the right
    // length.
    QByteArray globalBytes = globals(0, &offsetFields);
    std::vector<QByteArray> heads;
    std::vector<QByteArray> tails;
    quint64 position = quint64(globalBytes.size());
    for (size_t s = 0; s < sheets_.size(); ++s) {
        // Globals of 5000 bytes put the first sheet at 5000; with a 60-byte head, 100000 body
        // bytes and a 40-byte tail, the second sheet starts at 105100.
        const uint32_t offset = uint32_t(position);
        std::memcpy(globalBytes.data() + offsetFields[s], &offset, 4);
        heads.push_back(sheetHead(sheets_[s]));
        tails.push_back(sheetTail(s == 0));
        position += quint64(heads.back().size()) + quint64(sheets_[s].bodyEnd - sheets_[s].bodyStart) +
                    quint64(tails.back().size());
    }
    // The whole stream size is known before the target is opened, so too large a workbook fails
    // without touching it.
    if (position > 0xFFFFFE00u)
        return fail(QStringLiteral("Excel 97-2003 통합 문서에 담기에는 데이터가 너무 많습니다."));

    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1: %2").arg(path_, file.errorString()));
    BufferedFileWriter out(file);
    // The container is told the stream's size up front; its header goes before the stream and its
    // trailer after.
    CompoundFileWriter container(out, QStringLiteral("Workbook"), uint32_t(position));
    container.writeHeader();
    out.write(globalBytes);
    QByteArray chunk;
    // A write failure ends the copy before the next sheet.
    for (size_t s = 0; s < sheets_.size() && !out.failed(); ++s) {
        out.write(heads[s]);
        spool_.seek(sheets_[s].bodyStart);
        // Copies the sheet's spool range in pieces of at most 1 MiB, asking stillWanted before
        // each; a cancel returns with the file unfinished, for the caller to remove.
        for (qint64 left = sheets_[s].bodyEnd - sheets_[s].bodyStart; left > 0; left -= chunk.size()) {
            if (stillWanted && !stillWanted()) {
                cancelled_ = true;
                return false;
            }
            chunk = spool_.read(std::min<qint64>(left, 1 << 20));
            // An empty read while bytes of the range are still left means the spool could not be
            // read.
            if (chunk.isEmpty())
                return fail(QStringLiteral("임시 파일 %1: %2").arg(spool_.fileName(), spool_.errorString()));
            out.write(chunk);
        }
        out.write(tails[s]);
    }
    container.writeTrailer();
    // osError_ keeps the system error of the workbook write so that a full disk can be told apart.
    if (!out.flush() || !file.flush()) {
        osError_ = out.osError();
        return fail(QStringLiteral("%1: %2").arg(path_, file.errorString()));
    }
    file.close();
    // Closing can still fail, and that too is reported.
    return file.error() == QFileDevice::NoError ||
           fail(QStringLiteral("%1: %2").arg(path_, file.errorString()));
}
