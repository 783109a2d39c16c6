#include "export/XlsxSink.h"

#include "export/FileWriteProblem.h"
#include "export/SeparateProcess.h"
#include "export/WorkbookStyle.h"

#include <cerrno>

#include <QFile>
#include <xlsxwriter.h>

#include <QDir>

#if defined(Q_OS_WIN) && !defined(_MSC_VER)
#include "platform/Win32Api.h"

#include <QDir>
#include <QTemporaryFile>
#endif

namespace {

lxw_format* detailFormat(lxw_workbook* workbook) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, workbook_style::fontName);
    format_set_font_size(format, workbook_style::fontPoints);
    return format;
}

} // namespace

XlsxSink::~XlsxSink() {
    // Not finished (cancelled or failed): drop the workbook and its temporary files unwritten.
    if (workbook_)
        lxw_workbook_free(workbook_);
    if (!staging_.isEmpty())
        QFile::remove(staging_);
}

bool XlsxSink::open(const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
#ifndef Q_OS_WIN
    // The rows wait in the temporary folder the rest of the program uses (and names when it is full),
    // not in the C library's fixed one.
    temporaryFolder_ = QFile::encodeName(QDir::tempPath());
    options.tmpdir = temporaryFolder_.data();
#endif
#if defined(Q_OS_WIN) && defined(_MSC_VER)
    const QByteArray name = path.toUtf8(); // built with MSVC, the library opens UTF-8 names as wide names
#elif defined(Q_OS_WIN)
    // Built with MinGW, the library opens its files through the C runtime's narrow functions, which read
    // names in the process's code page: UTF-8 through the program's manifest on current Windows, the
    // system's own page before that. Its temporary files go to a folder chosen here whose name that page
    // can say (left to itself it reads TMP narrowly and falls back to the working folder). A target the
    // page cannot name is written under a staging name in that folder and copied over the target at the
    // end with the wide API.
    const std::optional<std::wstring> scratch = win32::narrowScratchFolder(L"GeovantrixDLSTClient");
    const std::optional<std::string> scratchName = scratch ? win32::narrowPathForCrt(*scratch) : std::nullopt;
    if (!scratchName) {
        ownError_ = QStringLiteral("임시 파일을 둘 폴더가 없습니다. 임시 폴더 이름을 이 시스템의 문자 "
                                   "집합으로 나타낼 수 없습니다.");
        error_ = LXW_ERROR_CREATING_TMPFILE;
        return false;
    }
    tmpdir_ = QByteArray::fromStdString(*scratchName);
    options.tmpdir = tmpdir_.data();
    std::optional<std::string> narrow =
        win32::narrowPathForCrt(QDir::toNativeSeparators(path).toStdWString());
    if (!narrow) {
        // The name is reserved by making the file; the temporary file object goes at once, since it
        // would keep its handle open (with the right to write) until it is destroyed, and the copy at the
        // end may not share the file with a writer.
        {
            QTemporaryFile reserved(QString::fromStdWString(*scratch) +
                                    QStringLiteral("/geovantrix-XXXXXX.xlsx"));
            reserved.setAutoRemove(false);
            if (!reserved.open()) {
                ownError_ = QStringLiteral("%1: %2").arg(reserved.fileName(), reserved.errorString());
                error_ = LXW_ERROR_CREATING_TMPFILE;
                return false;
            }
            staging_ = reserved.fileName();
        }
        target_ = path;
        narrow = win32::narrowPathForCrt(QDir::toNativeSeparators(staging_).toStdWString());
    }
    const QByteArray name = QByteArray::fromStdString(narrow.value_or(std::string()));
#else
    const QByteArray name = QFile::encodeName(path);
#endif
    workbook_ = workbook_new_opt(name.constData(), &options);
    if (!workbook_) {
        error_ = LXW_ERROR_MEMORY_MALLOC_FAILED;
        return false;
    }
    heading_ = detailFormat(workbook_);
    format_set_bold(heading_);
    format_set_pattern(heading_, LXW_PATTERN_SOLID);
    format_set_bg_color(heading_, workbook_style::headingFillRgb);
    number_ = detailFormat(workbook_);
    format_set_num_format(number_, workbook_style::numberFormat);
    rate_ = detailFormat(workbook_);
    format_set_num_format(rate_, workbook_style::rateFormat);
    date_ = detailFormat(workbook_);
    format_set_num_format(date_, workbook_style::dateFormat);
    text_ = detailFormat(workbook_);
    return true;
}

bool XlsxSink::beginSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const lxw_error nameError = workbook_validate_sheet_name(workbook_, utf8.constData());
    if (nameError != LXW_NO_ERROR) {
        ownError_ = QStringLiteral("시트 이름을 쓸 수 없습니다: %1").arg(name);
        error_ = nameError;
        return false;
    }
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_) {
        // With a valid name the library fails only for want of its temporary file (or memory).
        error_ = LXW_ERROR_CREATING_TMPFILE;
        return false;
    }
    return true;
}

void XlsxSink::writeHeading(int column, const QString& text) {
    note(worksheet_write_string(sheet_, 0, lxw_col_t(column), text.toUtf8().constData(), heading_));
}

void XlsxSink::writeNumber(uint32_t row, int column, double value, NumberLook look) {
    note(worksheet_write_number(sheet_, row, lxw_col_t(column), value,
                                look == NumberLook::Rate ? rate_ : number_));
}

void XlsxSink::writeDate(uint32_t row, int column, double excelSerial) {
    note(worksheet_write_number(sheet_, row, lxw_col_t(column), excelSerial, date_));
}

void XlsxSink::writeText(uint32_t row, int column, const QString& text) {
    note(worksheet_write_string(sheet_, row, lxw_col_t(column), text.toUtf8().constData(), text_));
}

void XlsxSink::endSheet(const ColumnWidths& widths) {
    for (int c = 0; c < widths.columnCount(); ++c)
        note(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), widths.width(c), nullptr));
}

namespace {

// What the step of completing the workbook hands back from its own process: the library's error and
// whether the system said the disk was full.
constexpr int kNoRoomFlag = 0x40;
constexpr int kErrorMask = 0x3F;

} // namespace

bool XlsxSink::finish(const std::function<bool()>& stillWanted) {
    if (error_ != 0)
        return false;
    // The library assembles and compresses every sheet in this one call, minutes for years of readings,
    // and cannot be stopped inside it: it runs in a copy of the process that a cancel ends.
    lxw_workbook* workbook = workbook_;
    const SeparateStepResult packed = runSeparately(
        [workbook] {
            errno = 0;
            const lxw_error error = workbook_close(workbook);
            if (error == LXW_NO_ERROR)
                return 0;
            return (int(error) & kErrorMask) | (isNoRoomError(errno) ? kNoRoomFlag : 0);
        },
        stillWanted);
    if (packed.ranHere)
        workbook_ = nullptr; // closing freed it, whatever the outcome
    switch (packed.outcome) {
    case SeparateStepResult::Outcome::Cancelled:
        cancelled_ = true;
        return false;
    case SeparateStepResult::Outcome::Failed:
        ownError_ = QStringLiteral("파일을 완성하는 과정이 중간에 끝났습니다.");
        error_ = LXW_ERROR_ZIP_CLOSE;
        return false;
    case SeparateStepResult::Outcome::Finished:
        break;
    }
    if (!packed.ranHere) {
        // The workbook was closed in the copy only; this process lets go of its own state.
        lxw_workbook_free(workbook);
        workbook_ = nullptr;
    }
    if (packed.code & kNoRoomFlag)
        osError_ = ENOSPC;
    note(packed.code & kErrorMask);
#if defined(Q_OS_WIN) && !defined(_MSC_VER)
    if (error_ == 0 && !staging_.isEmpty()) {
        std::wstring reason;
        if (!win32::copyOver(QDir::toNativeSeparators(staging_).toStdWString(),
                             QDir::toNativeSeparators(target_).toStdWString(), &reason)) {
            ownError_ = QStringLiteral("%1: %2").arg(target_, QString::fromStdWString(reason));
            error_ = LXW_ERROR_CREATING_XLSX_FILE;
        }
    }
#endif
    return error_ == 0;
}

bool XlsxSink::failedInTemporaryFile() const {
    return error_ == LXW_ERROR_CREATING_TMPFILE;
}

QString XlsxSink::errorText() const {
    if (!ownError_.isEmpty())
        return ownError_;
    const QString reason = QString::fromUtf8(lxw_strerror(lxw_error(error_)));
    if (error_ == LXW_ERROR_CREATING_TMPFILE)
        return QStringLiteral("임시 파일을 만들 수 없습니다. 임시 폴더에 쓸 수 있는지, 공간이 남아 있는지 "
                              "확인하십시오.\n(%1)")
            .arg(reason);
    return reason;
}
