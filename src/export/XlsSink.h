#pragma once

#include "export/BiffRecords.h"
#include "export/CompoundFile.h"
#include "export/SharedStringTable.h"
#include "export/WorkbookSink.h"

#include <array>
#include <memory>
#include <QTemporaryFile>
#include <vector>

// Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of a compound file.
//
// BIFF8 wants the workbook globals first, and they hold what is known only at the end: the shared
// strings and each sheet's position in the stream. So the cell records of all sheets are spooled to a
// temporary file as rows arrive; finish() then writes the globals and copies the spooled sheets behind
// them. Memory holds one block of 32 rows and the distinct texts, whatever the number of rows.
class XlsSink : public WorkbookSink {
public:
    XlsSink();
    ~XlsSink() override;

    int maxColumns() const override { return 256; }
    bool open(const QString& path) override;
    bool beginSheet(const QString& name) override;
    void writeHeading(int column, const QString& text) override;
    void writeNumber(uint32_t row, int column, double value, NumberLook look) override;
    void writeDate(uint32_t row, int column, double excelSerial) override;
    void writeText(uint32_t row, int column, const QString& text) override;
    void endSheet(const ColumnWidths& widths) override;
    bool failed() const override;
    bool finish(const std::function<bool()>& stillWanted) override;
    bool wasCancelled() const override { return cancelled_; }
    QString errorText() const override;
    int osError() const override;
    bool failedInTemporaryFile() const override { return failed(); }

private:
    struct Sheet {
        QString name;
        qint64 bodyStart = 0;
        qint64 bodyEnd = 0;
        uint32_t rows = 0;            // heading row included
        std::vector<uint16_t> widths; // in 1/256 of a character
    };
    // Row records come before the cells of their 32-row block, so a block is kept until it is complete.
    struct RowSpan {
        uint16_t first = 0xFFFF;
        uint16_t end = 0;
    };

    void cell(uint32_t row, int column, const char* record, int size);
    void writeNumberRecord(uint32_t row, int column, uint16_t format, double value);
    void flushBlock();
    QByteArray globals(uint32_t firstSheetOffset, std::vector<qsizetype>* sheetOffsetFields) const;
    QByteArray sheetHead(const Sheet& sheet) const;
    QByteArray sheetTail(bool first) const;
    bool fail(const QString& text);

    QString path_;
    QTemporaryFile spool_;
    std::unique_ptr<BufferedFileWriter> spoolWriter_;
    SharedStringTable strings_;
    std::vector<Sheet> sheets_;
    ByteSink block_;
    std::array<RowSpan, 32> spans_;
    uint32_t blockIndex_ = 0;
    QString error_;
    int osError_ = 0;
    bool cancelled_ = false;
};
