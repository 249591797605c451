#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// Reads the cells of an .xlsx workbook (a zip of XML parts): the sheet
// names, and a sheet's texts and numbers as they were written, from shared
// strings, inline strings and values, with the cell formats the export
// tests look at. Formulas are read as their stored results.

struct XlsxCell {
    bool isNumber = false;
    QString text;   // the string, or the number as written ("1234.5")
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
    QString text(int row, int col) const; // "" for a cell not written
    int lastRow() const;                  // 0 for a sheet without cells
    int lastCol() const;
    bool bold(int row, int col) const;
    QString hAlign(int row, int col) const;
    QString numFormat(int row, int col) const;
};

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Opens the file and reads its sheet list, shared strings and formats.
    // False, with error() saying why, for a file that is no workbook.
    bool open(const QString &path);
    QString error() const { return m_error; }

    QStringList sheetNames() const; // in the workbook's order

    // One sheet by its name (exact) or by its place from 0; a sheet that
    // does not exist comes back with ok false and an error.
    XlsxSheet sheet(const QString &name) const;
    XlsxSheet sheet(int index) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_error;
};

// The first sheet of the workbook at path.
XlsxSheet ReadXlsxFirstSheet(const QString &path);
