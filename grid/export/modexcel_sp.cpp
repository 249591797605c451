/*
 * Writes a grid's sheet to a new .xlsx workbook, with a CP949 text log beside it and a progress
 * window while it works. Both ExportToExcelFile overloads end in exportSheet. It checks for
 * running work, an empty sheet and the user's answer, then makes the folder and picks a fresh file
 * name from the current moment. It hands the sheet to WriteSheetWorkbook with callbacks that drive
 * the progress, writes the log, reports failures and opens the file.
 */
#include "grid/export/modexcel_sp.h"

#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/ui/workprogress.h"
#include "controls/spread/spreadgrid.h"
#include "grid/export/sheetworkbook.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/desktopopener.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Procedure and module names given to every trapped-error box in this file.
const QString kProcedure = QStringLiteral("ExportToExcelFile");
const QString kWhere = QStringLiteral("Module modExcel");

// Error numbers of the trapped-error box.
constexpr long kErrPathAccess = 75;
constexpr long kErrExport = 32000;

// Replaces any earlier log at logPath with the export's moment, file, sheet, counts and outcome.
// It returns true only when the file opened and every byte was written and flushed.
bool writeLog(const QString &logPath, const QString &filePath, const QString &sheetName,
              const SheetWorkbookResult &written, const QDateTime &moment)
{
    QString text;
    text += QStringLiteral("Excel export ") + moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("\r\n");
    text += QStringLiteral("File: ") + QDir::toNativeSeparators(filePath) + QStringLiteral("\r\n");
    text += QStringLiteral("Sheet: ") + sheetName + QStringLiteral("\r\n");
    text += QStringLiteral("Header rows: %1, rows: %2, columns: %3\r\n")
                .arg(written.headerRows)
                .arg(written.dataRows)
                .arg(written.cols);
    text += written.ok ? QStringLiteral("Result: OK\r\n") : QStringLiteral("Result: failed: ") + written.error + QStringLiteral("\r\n");
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = platform::cp949::encode(text);
    return log.write(bytes) == bytes.size() && log.flush();
}

const QString kProgressCaption = QStringLiteral("엑셀로 내보내기");

QString rowsLine(int written, int rows)
{
    return QStringLiteral("엑셀 파일에 자료를 쓰고 있습니다.\n") + FormatNum(written, 0, true, true) + QStringLiteral(" / ")
           + FormatNum(rows, 0, true, true) + QStringLiteral("행");
}

// Told when no program opens the written workbook, which would seem lost.
QString savedNotice(const QString &filePath)
{
    return QStringLiteral("엑셀 파일을 열 프로그램이 없어 파일을 열지 못했습니다.\r\n"
                          "내보낸 자료는 다음 파일에 저장되었습니다.\r\n\r\n")
        + QDir::toNativeSeparators(filePath);
}

} // namespace

QString ExcelExportFolder()
{
    return QDir(platform::paths::documentsFolder()).filePath(QStringLiteral("ExpExcel"));
}

QString ExcelExportFilePath(const QString &folder, const QDateTime &moment)
{
    const QString stem = QDir(folder).filePath(QStringLiteral("Exp") + moment.toString(QStringLiteral("yyMMdd_HHmmss")));
    QString path = stem + QStringLiteral(".xlsx");
    // Counts up from 2 until the name is free: with Exp<stamp>.xlsx and Exp<stamp>_2.xlsx taken,
    // the result is Exp<stamp>_3.xlsx.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xlsx");
    return path;
}

QString ExcelExportLogPath(const QString &filePath)
{
    QString stem = filePath;
    // Only a .xlsx ending, in any case, is cut (five characters), so Exp1.xlsx gives Exp1LOG.TXT,
    // while a.xls keeps its ending and gives a.xlsLOG.TXT.
    if (stem.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        stem.chop(5);
    return stem + QStringLiteral("LOG.TXT");
}

namespace {

// `over` is the window the progress shows over; none: the active one.
QString exportSheet(const spread::SpreadModel &sheet, QWidget *over, const QString &sSheetName, bool bNoAsk,
                    bool bWholeBook, bool bOpenAfter, bool bHeaderRows)
{
    // F8 again while a list is written (or other long work runs) is no second export.
    if (WorkProgress::running())
        return {};
    if (sheet.dataRowCnt() == 0) {
        MsgPlain(QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 검색후 엑셀로 보내세요."),
                 platform::MsgIcon::Information);
        return {};
    }
    // Returns "" unless the answer is vbYes; bNoAsk skips the question.
    if (!bNoAsk
        && MsgQuestion(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?\r\n\r\n"
                                      "※내보낸 자료가 엑셀에서 편집되지 않을 경우,\r\n"
                                      "엑셀의 메뉴중 [도구] - [보호] -[시트보호 해제]를 클릭하세요."),
                       QString(), true)
               != vbYes)
        return {};

    const QString folder = ExcelExportFolder();
    // A folder that cannot be made is reported, but the export goes on; the log is then skipped by
    // the directory check below.
    if (!platform::paths::makeFolders(folder))
        ShowTrappedError({kErrPathAccess, QStringLiteral("Path/File access error: ") + folder}, kProcedure, kWhere);

    // One moment serves both the file name and the log's first line.
    const QDateTime moment = platform::clock::now();
    const QString filePath = ExcelExportFilePath(folder, moment);
    const QString logPath = ExcelExportLogPath(filePath);

    SheetWorkbookRequest request;
    request.path = filePath;
    request.sheetName = bWholeBook ? QStringLiteral("Sheet1") : sSheetName;
    request.headerRows = bHeaderRows;
    SheetWorkbookResult written;
    // Stays true when no log is attempted, so a missing folder gives no second log error.
    bool logged = true;
    {
        // The progress exists only inside this block, so it is destroyed before any box below
        // appears.
        WorkProgress progress(over, kProgressCaption, rowsLine(0, sheet.maxRows()));
        progress.setStage(rowsLine(0, sheet.maxRows()), sheet.maxRows());
        // The callbacks capture progress by reference, which holds because WriteSheetWorkbook is
        // called inside the same block.
        request.rowsWritten = [&progress](int done, int rows) { progress.setProgress(done, rowsLine(done, rows)); };
        // When the writer reaches packing, the progress shows the saving message and runs the
        // given work through runAside.
        request.packing = [&progress](const std::function<void()> &pack) {
            progress.setStage(QStringLiteral("엑셀 파일을 저장하고 있습니다.\n잠시 기다려 주십시오."));
            progress.runAside(pack);
        };
        written = WriteSheetWorkbook(sheet, request);
        // The log is written for a failed workbook too, carrying its error.
        if (QFileInfo(folder).isDir())
            logged = writeLog(logPath, filePath, request.sheetName, written, moment);
    }
    // The workbook error box comes first, then the log one, then the plain failure box. A failed
    // log alone still returns the path.
    if (!written.ok)
        ShowTrappedError({kErrExport, written.error}, kProcedure, kWhere);
    if (!logged)
        ShowTrappedError({kErrPathAccess, QStringLiteral("Path/File access error: ") + logPath}, kProcedure, kWhere);

    if (!written.ok) {
        MsgPlain(QStringLiteral("엑셀로 내보내기에 실패했습니다."), platform::MsgIcon::Warning);
        return {};
    }
    // With no program for the file, the user is told where it was saved; the path is returned
    // either way.
    if (bOpenAfter && !platform::desktopOpener().openFile(filePath))
        MsgPlain(savedNotice(filePath), platform::MsgIcon::Information);
    return filePath;
}

} // namespace

QString ExportToExcelFile(spread::SpreadGrid *sp, const QString &sSheetName, bool, bool bNoAsk, bool bWholeBook,
                          bool bOpenAfter, bool bHeaderRows)
{
    // A null grid, or one without a sheet, returns "" without any box.
    if (!sp || !sp->sheet())
        return {};
    return exportSheet(*sp->sheet(), sp, sSheetName, bNoAsk, bWholeBook, bOpenAfter, bHeaderRows);
}

QString ExportToExcelFile(const spread::SpreadModel &sheet, const QString &sSheetName, bool, bool bNoAsk,
                          bool bWholeBook, bool bOpenAfter, bool bHeaderRows)
{
    return exportSheet(sheet, nullptr, sSheetName, bNoAsk, bWholeBook, bOpenAfter, bHeaderRows);
}
