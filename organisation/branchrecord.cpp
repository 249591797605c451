#include "organisation/branchrecord.h"

#include "organisation/officeentry.h"

#include "common/appstate.h"
#include "common/values.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"

namespace organisation {

namespace {

const QString kBranchTable = QStringLiteral("local_office");

// The fourteen columns in the order they are written.
QStringList branchColumns()
{
    return {QStringLiteral("mcode"), QStringLiteral("mname"),     QStringLiteral("ceoname"),
            QStringLiteral("tel"),   QStringLiteral("fax"),       QStringLiteral("hp"),
            QStringLiteral("repoint"), QStringLiteral("pointunit"), QStringLiteral("comno"),
            QStringLiteral("zipcode"), QStringLiteral("addr1"),   QStringLiteral("addr2"),
            QStringLiteral("bigo"),  QStringLiteral("updatechk")};
}

// Must stay in step with branchColumns(), value n going to column n; repoint is a bare integer,
// pointunit goes through SQLNumber, the rest is escaped text, and updatechk always takes the
// current stamp.
QStringList branchValues(const BranchRecord &rec)
{
    return {SQLText(rec.mcode),   SQLText(rec.mname),   SQLText(rec.ceoname),
            SQLText(rec.tel),     SQLText(rec.fax),     SQLText(rec.hp),
            QString::number(rec.repoint), SQLNumber(rec.pointunit), SQLText(rec.comno),
            SQLText(rec.zipcode), SQLText(rec.addr1),   SQLText(rec.addr2),
            SQLText(rec.bigo),    SQLText(GetNowStamp())};
}

QString branchInsertSql(const BranchRecord &rec)
{
    return QStringLiteral("INSERT INTO local_office (") + branchColumns().join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + branchValues(rec).join(QStringLiteral(", ")) + QLatin1Char(')');
}

int insertBranchRow(const BranchRecord &rec)
{
    // A statement that changed no row stores nothing, so the key is not read.
    if (ExecSQL(branchInsertSql(rec)) <= 0)
        return 0;
    const int code = GetInsertID();
    // Lets an open transaction scope check by this key whether the inserted row is there.
    DbTransaction::keptIfInOpenScope(KeptIfRowExists(kBranchTable, code));
    return code;
}

} // namespace

bool ReadBranch(int iCode, BranchRecord &rec)
{
    RecordsetPtr rs;
    // A failed open raises DbError instead of returning false, so false only ever means that no
    // row has this code.
    if (OpenRecordset(rs, QStringLiteral("SELECT * FROM local_office WHERE code = ") + QString::number(iCode)) < 0
        || !rs)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DispRec"), QStringLiteral("Object variable or With block variable not set"));
    if (rs->Eof()) {
        CloseRS(rs);
        return false;
    }
    rec.mcode = rs->Fields(QStringLiteral("mcode"));
    rec.mname = rs->Fields(QStringLiteral("mname"));
    rec.ceoname = rs->Fields(QStringLiteral("ceoname"));
    rec.comno = rs->Fields(QStringLiteral("comno"));
    rec.tel = rs->Fields(QStringLiteral("tel"));
    rec.fax = rs->Fields(QStringLiteral("fax"));
    rec.hp = rs->Fields(QStringLiteral("hp"));
    rec.zipcode = rs->Fields(QStringLiteral("zipcode"));
    rec.addr1 = rs->Fields(QStringLiteral("addr1"));
    rec.addr2 = rs->Fields(QStringLiteral("addr2"));
    rec.bigo = rs->Fields(QStringLiteral("bigo"));
    rec.repoint = FieldWholeNumber(rs->Fields(QStringLiteral("repoint")));
    rec.pointunit = FieldNumber(rs->Fields(QStringLiteral("pointunit")));
    CloseRS(rs);
    return true;
}

QString NextBranchCode()
{
    return GetNextCode(kBranchTable, QStringLiteral("mcode"), g_iCodeLen);
}

int InsertBranch(BranchRecord &rec, bool bAutoCode)
{
    try {
        if (!bAutoCode) {
            // A scope of its own, so that a lock held elsewhere is waited
            // for in tries and ends in the conflict box, never the server's.
            int newCode = 0;
            // The lambda reports 1 for a stored row and 0 otherwise; newCode counts only when rows
            // is positive.
            const int rows = WriteReferring({}, [&] {
                newCode = insertBranchRow(rec);
                return newCode > 0 ? 1 : 0;
            });
            // The key is known before the commit, which may still fail.
            return rows > 0 ? newCode : 0;
        }
        int newCode = 0;
        // The insert is given each drawn code and writes it into rec.mcode before the row is
        // built, so the caller sees the code that was stored.
        const int rows = InsertWithDrawnCode(
            kBranchTable, [] { return NextBranchCode(); },
            [&](const QString &sCode) {
                rec.mcode = sCode;
                newCode = insertBranchRow(rec);
                return newCode > 0 ? 1 : 0;
            });
        return rows > 0 ? newCode : 0;
    } catch (const DbError &) {
        // The failed read has shown its box; nothing was stored.
        return 0;
    }
}

int UpdateBranch(int iCode, const BranchRecord &rec)
{
    const QStringList values = branchValues(rec);
    // The WHERE matches the numeric key code, not mcode, so an update may change the branch's
    // mcode.
    const QString sql = QStringLiteral("UPDATE local_office SET ") + SqlAssignments(branchColumns(), values)
                        + QStringLiteral(" WHERE code = ") + QString::number(iCode);
    return WriteReferring({}, [&] {
        // The test is built from the same values as the SET, stamp included, so it describes
        // exactly what this statement writes.
        DbTransaction::keptIfInOpenScope(KeptIfRowHolds(kBranchTable, iCode, branchColumns(), values));
        return ExecSQL(sql);
    });
}

} // namespace organisation
