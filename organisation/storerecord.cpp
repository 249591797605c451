/*
 * Reads, inserts and updates rows of office, the stores, each of which belongs to a branch through
 * c_loffice. Inserts lock the branch row before writing and, when it has gone, store nothing and
 * throw ReferredRowGone; updates hand the same branch to WriteReferring. Automatic store codes
 * carry a two-character prefix taken from the branch's mcode.
 */
#include "organisation/storerecord.h"

#include "organisation/officeentry.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "common/values.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"

#include <optional>

namespace organisation {

namespace {

const QString kStoreTable = QStringLiteral("office");

// The 22 columns in the order they are written.
QStringList storeColumns()
{
    return {QStringLiteral("mcode"),    QStringLiteral("c_loffice"), QStringLiteral("mname"),
            QStringLiteral("ceoname"),  QStringLiteral("comno"),     QStringLiteral("mstate"),
            QStringLiteral("item"),     QStringLiteral("tel"),       QStringLiteral("fax"),
            QStringLiteral("hp"),       QStringLiteral("charge"),    QStringLiteral("opendate"),
            QStringLiteral("orate"),    QStringLiteral("crate"),     QStringLiteral("ncrate"),
            QStringLiteral("justpoint"), QStringLiteral("custno"),   QStringLiteral("zipcode"),
            QStringLiteral("addr1"),    QStringLiteral("addr2"),     QStringLiteral("bigo"),
            QStringLiteral("updatechk")};
}

// In step with storeColumns(); c_loffice is written as a bare integer, the three rates and
// justpoint through SQLNumber, the rest as escaped text, and updatechk as the current stamp.
QStringList storeValues(const StoreRecord &rec)
{
    return {SQLText(rec.mcode),     QString::number(rec.c_loffice), SQLText(rec.mname),
            SQLText(rec.ceoname),   SQLText(rec.comno),   SQLText(rec.mstate),
            SQLText(rec.item),      SQLText(rec.tel),     SQLText(rec.fax),
            SQLText(rec.hp),        SQLText(rec.charge),  SQLText(rec.opendate),
            SQLNumber(rec.orate),   SQLNumber(rec.crate), SQLNumber(rec.ncrate),
            SQLNumber(rec.justpoint), SQLText(rec.custno), SQLText(rec.zipcode),
            SQLText(rec.addr1),     SQLText(rec.addr2),   SQLText(rec.bigo),
            SQLText(GetNowStamp())};
}

int insertStoreRow(const StoreRecord &rec)
{
    const QString sql = QStringLiteral("INSERT INTO office (") + storeColumns().join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + storeValues(rec).join(QStringLiteral(", ")) + QLatin1Char(')');
    // Zero rows changed means nothing was stored, so the key is not read.
    if (ExecSQL(sql) <= 0)
        return 0;
    const int code = GetInsertID();
    DbTransaction::keptIfInOpenScope(KeptIfRowExists(kStoreTable, code));
    return code;
}

} // namespace

bool ReadStore(int iCode, StoreRecord &rec)
{
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT * FROM office WHERE code = ") + QString::number(iCode)) < 0 || !rs)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DispRec"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (rs->Eof()) {
        CloseRS(rs);
        return false;
    }
    rec.mcode = rs->Fields(QStringLiteral("mcode"));
    // c_loffice is read as the leading number of its text and truncated to int.
    rec.c_loffice = static_cast<int>(LeadingNumber(rs->Fields(QStringLiteral("c_loffice"))));
    rec.mname = rs->Fields(QStringLiteral("mname"));
    rec.ceoname = rs->Fields(QStringLiteral("ceoname"));
    rec.comno = rs->Fields(QStringLiteral("comno"));
    rec.mstate = rs->Fields(QStringLiteral("mstate"));
    rec.item = rs->Fields(QStringLiteral("item"));
    rec.tel = rs->Fields(QStringLiteral("tel"));
    rec.fax = rs->Fields(QStringLiteral("fax"));
    rec.hp = rs->Fields(QStringLiteral("hp"));
    rec.charge = rs->Fields(QStringLiteral("charge"));
    rec.opendate = rs->Fields(QStringLiteral("opendate"));
    rec.orate = FieldNumber(rs->Fields(QStringLiteral("orate")));
    rec.crate = FieldNumber(rs->Fields(QStringLiteral("crate")));
    rec.ncrate = FieldNumber(rs->Fields(QStringLiteral("ncrate")));
    rec.justpoint = FieldNumber(rs->Fields(QStringLiteral("justpoint")));
    rec.custno = rs->Fields(QStringLiteral("custno"));
    rec.zipcode = rs->Fields(QStringLiteral("zipcode"));
    rec.addr1 = rs->Fields(QStringLiteral("addr1"));
    rec.addr2 = rs->Fields(QStringLiteral("addr2"));
    rec.bigo = rs->Fields(QStringLiteral("bigo"));
    CloseRS(rs);
    return true;
}

QString StoreCodePrefix(const QString &sBranchMCode)
{
    // The last two characters of the branch's mcode, made two characters long by rpad with "0";
    // "B0012" gives "12".
    return rpad(sBranchMCode.right(2), 2, QStringLiteral("0"));
}

QString NextStoreCode(int iBranchCode)
{
    // The branch's mcode is read by key on each call, so a changed branch code changes the prefix
    // of later store codes.
    const QString branchCode =
        GetSQLValue(QStringLiteral("SELECT mcode FROM local_office WHERE code = ") + QString::number(iBranchCode));
    return GetNextCode(kStoreTable, QStringLiteral("mcode"), g_iCodeLen, StoreCodePrefix(branchCode));
}

namespace {

// A store refers to its branch.
QList<ReferredRow> storeReferred(const StoreRecord &rec)
{
    return {{QStringLiteral("local_office"), rec.c_loffice, QStringLiteral("지사")}};
}

} // namespace

int InsertStore(StoreRecord &rec, bool bAutoCode)
{
    // Results carried out of the scope lambda: gone names the branch found missing, newCode the
    // inserted key.
    std::optional<ReferredRow> gone;
    int newCode = 0;
    // Inside either scope: the branch locked, then the row.
    const auto run = [&](const QString &sCode) {
        // rec.mcode and gone are set afresh on each call, so only the last call's outcome is kept.
        rec.mcode = sCode;
        gone = LockReferredRows(storeReferred(rec));
        // A branch that has gone stops the insert before any row is written, and the lambda
        // reports 0 rows.
        if (gone)
            return 0;
        newCode = insertStoreRow(rec);
        return newCode > 0 ? 1 : 0;
    };
    int rows = 0;
    try {
        // A typed code passes rec.mcode to run unchanged, so both paths go through the same lock
        // and insert.
        rows = bAutoCode ? InsertWithDrawnCode(kStoreTable, [&rec] { return NextStoreCode(rec.c_loffice); }, run)
                         : WriteReferring({}, [&] { return run(rec.mcode); });
    } catch (const DbError &) {
        // The failed read has shown its box; nothing was stored.
        return 0;
    }
    // Thrown only after the scope call has returned and outside the try, so it is not turned into
    // a plain 0 by the DbError handler.
    if (gone)
        throw ReferredRowGone(gone->what);
    return rows > 0 ? newCode : 0;
}

int UpdateStore(int iCode, const StoreRecord &rec)
{
    // The branch reference goes to WriteReferring rather than being locked by hand as in
    // InsertStore; the values are built once so the SET and the kept test agree.
    return WriteReferring(storeReferred(rec), [&] {
        const QStringList values = storeValues(rec);
        DbTransaction::keptIfInOpenScope(KeptIfRowHolds(kStoreTable, iCode, storeColumns(), values));
        return ExecSQL(QStringLiteral("UPDATE office SET ") + SqlAssignments(storeColumns(), values)
                       + QStringLiteral(" WHERE code = ") + QString::number(iCode));
    });
}

} // namespace organisation
