#pragma once

#include <QString>

// A franchise store (가맹점), one row of office, as the store dialog reads
// and writes it. Every statement is built here, every value escaped.
namespace organisation {

struct StoreRecord {
    QString mcode;
    int c_loffice = 0; // the store's branch, local_office.code
    QString mname;
    QString ceoname;
    QString comno;
    QString mstate;
    QString item;
    QString tel;
    QString fax;
    QString hp;
    QString charge;
    QString opendate; // "yyyy-mm-dd" or ""
    double orate = 6;  // branch's share of the cash, %
    double crate = 4;  // member points, %
    double ncrate = 4; // non-member points, %
    double justpoint = 0;
    QString custno;
    QString zipcode;
    QString addr1;
    QString addr2;
    QString bigo;
};

// The row with this code; false when there is none. Raises DbError when the
// read failed (its box has been shown).
bool ReadStore(int iCode, StoreRecord &rec);

// The two characters a store code of this branch code begins with: its last
// two, "0"-padded on the right ("000012" gives "12", "7" gives "70").
QString StoreCodePrefix(const QString &sBranchMCode);
// The next automatic code of a store of this branch (local_office.code): the
// prefix and the next four-digit number behind it. The series runs per
// prefix, so branches whose codes end alike share one. "" (after the box)
// when it is used up. Raises DbError when a read fails.
QString NextStoreCode(int iBranchCode);

// As InsertBranch and UpdateBranch, for stores; the automatic code is drawn
// from rec.c_loffice's branch code. Both lock the branch's row first
// (shared) and raise ReferredRowGone, writing nothing, when it was deleted;
// HeldElsewhere when a row held elsewhere kept them past the usual wait.
int InsertStore(StoreRecord &rec, bool bAutoCode);
int UpdateStore(int iCode, const StoreRecord &rec);

} // namespace organisation
