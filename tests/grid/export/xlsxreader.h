#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// Reads back the first worksheet of an .xlsx file (a zip of XML parts) so
// that tests can check what an export wrote, cell by cell.
struct XlsxCell {
    bool isNumber = false;
    QString text;   // the string, or the number as written
    int style = 0;  // index into the cell formats
};

struct XlsxSheet {
    bool ok = false;
    QString error;
    QString sheetName;
    QMap<QPair<int, int>, XlsxCell> cells; // (row, col), both from 1
    QSet<int> hiddenRows;
    QSet<int> hiddenCols;
    QList<bool> styleBold;                 // per cell format
    QList<QString> styleHAlign;
    QList<QString> styleNumFormat;

    const XlsxCell *cell(int row, int col) const;
    QString text(int row, int col) const;
    int lastRow() const;
    bool bold(int row, int col) const;
    QString hAlign(int row, int col) const;
    QString numFormat(int row, int col) const;
};

XlsxSheet ReadXlsxFirstSheet(const QString &path);
