#pragma once

#include "export/WorkbookSink.h"

#include <memory>
#include <QByteArray>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Office Open XML workbooks through libxlsxwriter in constant-memory mode: each row goes to the
// library's temporary file as soon as the next row starts, so memory does not grow with the rows.
class XlsxSink : public WorkbookSink {
public:
    XlsxSink() = default;
    XlsxSink(const XlsxSink&) = delete;
    XlsxSink& operator=(const XlsxSink&) = delete;
    ~XlsxSink() override;

    int maxColumns() const override { return 16384; }
    bool open(const QString& path) override;
    bool beginSheet(const QString& name) override;
    void writeHeading(int column, const QString& text) override;
    void writeNumber(uint32_t row, int column, double value, NumberLook look) override;
    void writeDate(uint32_t row, int column, double excelSerial) override;
    void writeText(uint32_t row, int column, const QString& text) override;
    void endSheet(const ColumnWidths& widths) override;
    bool failed() const override { return error_ != 0; }
    bool finish(const std::function<bool()>& stillWanted) override;
    bool wasCancelled() const override { return cancelled_; }
    QString errorText() const override;
    int osError() const override { return osError_; }
    bool failedInTemporaryFile() const override;

private:
    void note(int error) {
        if (error != 0 && error_ == 0)
            error_ = error;
    }

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* heading_ = nullptr;
    lxw_format* number_ = nullptr;
    lxw_format* rate_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* text_ = nullptr;
    int error_ = 0;
    int osError_ = 0;
    bool cancelled_ = false;
    QString ownError_;           // a failure this class found itself, before the library could
    QByteArray temporaryFolder_; // the library keeps a pointer to it
    // MinGW only (see open()): the library's temporary folder, and the staging file and its target.
    QByteArray tmpdir_;
    QString staging_; // removed when the sink goes
    QString target_;
};
