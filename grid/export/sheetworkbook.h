#pragma once

#include <QString>

#include <functional>

namespace spread {
class SpreadModel;
}

// Writes one sheet of the grid into a new .xlsx workbook. The grid is only
// read: header rows go first (bold, centred), then every row, with hidden
// rows and columns written hidden, number cells as numbers and the column
// widths as the grid shows them.
// A large grid takes seconds: rowsWritten, when set, is told every
// kSheetProgressRows grid rows and once all are written (rows written, all
// rows). packing, when set, is handed the last and long step, which tells
// nothing until it is done: the packing of the workbook into its file. It
// runs pack, on any thread (pack touches nothing but the workbook), and
// returns once pack has; unset, pack runs at once.
inline constexpr int kSheetProgressRows = 2000;
struct SheetWorkbookRequest {
    QString path;
    QString sheetName = QStringLiteral("Sheet1");
    bool headerRows = true;
    std::function<void(int written, int rows)> rowsWritten;
    std::function<void(const std::function<void()> &pack)> packing;
};

struct SheetWorkbookResult {
    bool ok = false;
    int headerRows = 0; // header rows written above the data
    int dataRows = 0;   // grid rows written
    int cols = 0;
    QString error;      // why it failed, for the error box and the log
};

SheetWorkbookResult WriteSheetWorkbook(const spread::SpreadModel &sheet, const SheetWorkbookRequest &request);

// Whether Excel accepts the name for a worksheet.
bool IsValidSheetName(const QString &name);
