#pragma once

#include <QString>

namespace spread {
class SpreadModel;
}

// Writes one sheet of the grid into a new .xlsx workbook. The grid is only
// read: header rows go first (bold, centred), then every row, with hidden
// rows and columns written hidden, number cells as numbers and the column
// widths as the grid shows them.
struct SheetWorkbookRequest {
    QString path;
    QString sheetName = QStringLiteral("Sheet1");
    bool headerRows = true;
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
