#pragma once

#include <QDateTime>
#include <QString>

namespace spread {
class SpreadGrid;
class SpreadModel;
} // namespace spread

// The Excel button of every list window: writes the grid into a new
// workbook in the "ExpExcel" folder of the user's documents, writes the
// export log beside it, opens the workbook with the desktop's program (or,
// when the desktop has none for it, says where the file is) and returns
// its path ("" when nothing was written). While it writes, a progress
// window over the grid's window shows how far it has got; pressed again
// meanwhile (or during other long work), it does nothing and returns "".
// The grid is only read, so it looks the same afterwards whatever
// happened; bUnlockCells has nothing left to do and is kept for the
// callers. There is one sheet in the workbook either way, so bWholeBook
// changes only its name (Sheet1).
QString ExportToExcelFile(spread::SpreadGrid *sp, const QString &sSheetName = QStringLiteral("Sheet1"),
                          bool bUnlockCells = true, bool bNoAsk = false, bool bWholeBook = false,
                          bool bOpenAfter = true, bool bHeaderRows = true);
QString ExportToExcelFile(const spread::SpreadModel &sheet, const QString &sSheetName = QStringLiteral("Sheet1"),
                          bool bUnlockCells = true, bool bNoAsk = false, bool bWholeBook = false,
                          bool bOpenAfter = true, bool bHeaderRows = true);

// Where the exports go: <documents>/ExpExcel.
QString ExcelExportFolder();
// "Exp" + yyMMdd_HHmmss + ".xlsx" in the folder; when that file exists,
// "_2", "_3", ... before the extension, so an earlier export is never
// overwritten.
QString ExcelExportFilePath(const QString &folder, const QDateTime &moment);
// The log beside it: the path without ".xlsx", then "LOG.TXT".
QString ExcelExportLogPath(const QString &filePath);
