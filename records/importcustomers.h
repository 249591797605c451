#pragma once

#include "records/importfields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace spread {
class SpreadModel;
}

// Loading a sheet copied into the grid: the texts of its first row become
// the column headers, that row goes, and the rows end at the last one that
// holds data. Gives the columns whose first-row cell was a number cell.
QList<int> TakeSheetHeaderRow(spread::SpreadModel &sheet);

// What each of the 13 field lists offers once the header row is taken:
// "*", then the headers of the columns up to the last one that holds data.
// A header over no data at the end of the sheet is not offered, so it can
// neither be matched nor empty a column when overwriting.
QStringList ImportColumnChoices(const spread::SpreadModel &sheet);

// The customer import behind FrmTool_ImpData, without the window: the run
// a click on "가져오기" starts (questions, the check pass, the import pass,
// the log), over the grid's working copy of a sheet. Boxes go through the
// message-box seam; the window mirrors the log and the progress.
class CustomerImport {
public:
    explicit CustomerImport(spread::SpreadModel *sheet);

    // The list position of each field (0: "*", not imported), which is the
    // grid column the field is read from.
    std::array<int, kImportFieldCount> columns{};
    // txtStartRow and txtEndRow as typed.
    QString startRowText = QStringLiteral("1");
    QString endRowText;
    // cmbEditMode at "덮어쓰기": a row whose phone number is known
    // overwrites that customer instead of being skipped.
    bool overwrite = false;
    // Data rows of the loaded sheet (lblDataCnt), the progress bar's maximum.
    int dataRows = 0;

    // The window's mirrors: the whole log after each change, and the
    // progress bar (maximum, value).
    std::function<void(const QString &log)> logChanged;
    std::function<void(int maximum, int value)> progressChanged;

    enum class Outcome {
        NameNotAssigned, // the box was shown; the window puts the focus on the name list
        BadRange,        // a range that is no row number: the box was shown, nothing ran
        Declined,        // No to the backup question
        Stopped,         // No after the check pass found problems ("작업중단!")
        Interrupted,     // the import pass ended part way (a lost connection, a held row, a failure
                         // that ends it): its box, then the last box says what was stored
        Done,
    };
    // A click on the import button, from the name check to the last box.
    Outcome Run();

    // One pass over the range: the check pass (checkOnly) logs over-long
    // values; the import pass also writes. The rows written by the import
    // pass (bold in the grid), or -1 when it ended before any row.
    int ImportExl_Product(bool checkOnly);

    // Logs and cuts a value longer than iMaxBytes (row lRow of the grid).
    void CheckFieldLength(QString &sValue, int iMaxBytes, const QString &sName, int lRow);
    void AddLog(const QString &sText);
    void ClearLog();
    QString log() const { return m_log; }

    // The first and last grid row a pass covers, from the typed texts: the
    // start a whole number of 1 or more, the end empty (the last data row)
    // or a whole number, cut to the last data row. False when either is no
    // such number.
    bool Range(int *first, int *last) const;

private:
    struct PendingRow;

    // The values of grid row r, laid out, trimmed and cut; the log lines of
    // the cut values go to lines.
    std::array<QString, kImportFieldCount> RowValues(int r, QStringList *lines) const;
    void Advance();
    // The import pass over rows from..to; false when the pass must end.
    bool ImportChunk(int from, int to);
    // The chunk's rows as before their first try, and the log as it was
    // then (logBefore characters).
    void restartChunk(std::vector<PendingRow> &rows, qsizetype logBefore);
    // The chunk's statements, inside its lock and transaction: each row's
    // outcome, and its log lines written in row order. Gives the row whose
    // statement failed (the chunk's writes are then lost), -1 for none.
    int WriteChunk(std::vector<PendingRow> &rows);
    // Overwriting: locks the stored customers the rows will change, in code
    // order, reading what they hold of OverwrittenColumns() for a commit
    // whose answer is lost. Raises DbError when the lock or a read fails.
    void LockChangedCustomers(const std::vector<PendingRow> &rows) const;
    // Each row's stored customers, from one statement over the chunk's
    // phone values; false when it failed (its box shown).
    bool MatchStoredPhones(std::vector<PendingRow> &rows) const;
    // The code of a stored customer that has one of the phone values, 0 for
    // none. Raises DbError when the query fails.
    int FindByPhone(const QStringList &phones) const;
    // The columns Overwrite writes: the stamp and the assigned fields'.
    QStringList OverwrittenColumns() const;
    int Overwrite(int code, const std::array<QString, kImportFieldCount> &values) const;
    // noCode: the customer was stored without a management code.
    int Insert(const std::array<QString, kImportFieldCount> &values, bool *noCode);
    // The management code of the next new customer: drawn once a chunk,
    // then counted on while the chunk's own rows are the greatest. Once the
    // day's numbers are used up, "" without asking again: the layer's box
    // shows once a run.
    QString NextCustCode();
    // The pass ends at this row, the first not stored, or, with unknownTo,
    // the first of the rows row..unknownTo whose commit's outcome is not
    // known; gives false.
    bool stopAt(int row, int unknownTo = 0);

    spread::SpreadModel *m_sheet;
    QString m_log;
    int m_progress = 0;
    int m_count = 0;
    // The chunk's code series: the prefix and day drawn for and the next
    // number (0: draw again).
    QString m_codePrefix;
    QDate m_codeDay;
    int m_nextSerial = 0;
    // The import pass: the first row not stored when it ended part way (0:
    // it ran to its end), the customers stored without a code, whether the
    // used-up box has shown, and the day and prefix known used up.
    int m_stoppedAt = 0;
    // The last row of the chunk from m_stoppedAt whose commit's outcome is
    // not known (0: none).
    int m_unknownTo = 0;
    int m_noCode = 0;
    bool m_codeBoxShown = false;
    QString m_usedUpPrefix;
    QDate m_usedUpDay;
};
