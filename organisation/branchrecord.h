#pragma once

#include <QString>

// A branch (지사), one row of local_office, as the branch dialog reads and
// writes it. Every statement is built here, every value escaped.
namespace organisation {

struct BranchRecord {
    QString mcode;
    QString mname;
    QString ceoname;
    QString comno;
    QString tel;
    QString fax;
    QString hp;
    QString zipcode;
    QString addr1;
    QString addr2;
    QString bigo;
    qint64 repoint = 0;    // days before non-member points are reclaimed; 0 never
    double pointunit = 0;  // points are spent in multiples of this
};

// The row with this code; false when there is none. Raises DbError when the
// read failed (its box has been shown).
bool ReadBranch(int iCode, BranchRecord &rec);

// The next automatic branch code: the largest all-digit code of full length
// plus one. "" (after the box) when the series is used up. Raises DbError
// when the largest code cannot be read.
QString NextBranchCode();

// Inserts the branch and gives its new code, 0 when nothing was stored
// (the failure has shown its box). With bAutoCode the code is drawn and the
// row inserted as one step, and rec.mcode receives the drawn code (empty
// when the series is used up: the row is still stored); raises HeldElsewhere
// when that step (or a typed code's insert) was held up past the usual wait.
int InsertBranch(BranchRecord &rec, bool bAutoCode);
// Updates the branch with this code; the rows changed, 0 when none. Raises
// HeldElsewhere when the row was held up past the usual wait.
int UpdateBranch(int iCode, const BranchRecord &rec);

} // namespace organisation
