/*
 * Data access for local_user accounts. It builds the scoped list query, reads one account, and
 * inserts and updates rows with password digests while locking the branch and store they refer to.
 * It also checks login ids for uniqueness, counts and guards deletes against referring tables, and
 * fills the branch and store combo boxes. UserLoginScope::current takes a snapshot of the login
 * globals. A UserTable holds one such scope, and listQuery and the combo fillers filter by it,
 * while the static methods take none.
 */
#include "organisation/usertable.h"

#include "organisation/officelists.h"
#include "organisation/officereferences.h"

#include "database/closers.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/passworddigest.h"
#include "common/appstate.h"
#include "common/values.h"
#include "shell/fillcombo.h"
#include "shell/loginuser.h"

#include <QComboBox>

#include <optional>

namespace {

// The list's search items and the columns each looks in.
const QList<organisation::SearchItem> &userSearchItems()
{
    // "전체" looks in all six columns, and "전화번호" looks in both tel and hp.
    static const QList<organisation::SearchItem> items{
        {QStringLiteral("전체"),
         {QStringLiteral("local_user.mcode"), QStringLiteral("local_user.loginid"), QStringLiteral("local_user.local_name"),
          QStringLiteral("local_user.tel"), QStringLiteral("local_user.hp"), QStringLiteral("local_user.bigo")}},
        {QStringLiteral("관리번호"), {QStringLiteral("local_user.mcode")}},
        {QStringLiteral("ID"), {QStringLiteral("local_user.loginid")}},
        {QStringLiteral("성명"), {QStringLiteral("local_user.local_name")}},
        {QStringLiteral("전화번호"), {QStringLiteral("local_user.tel"), QStringLiteral("local_user.hp")}},
        {QStringLiteral("메모"), {QStringLiteral("local_user.bigo")}},
    };
    return items;
}

// The unique key's comparison: letter case and trailing blanks do not count.
bool isAdministratorId(const QString &loginid)
{
    // Only trailing blanks are dropped before a case-insensitive compare, so "admin  " matches but
    // " ADMIN" does not.
    QString id = loginid;
    while (id.endsWith(QLatin1Char(' ')))
        id.chop(1);
    return id.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0;
}

// The tables of other programs whose rows name an account in c_client.
const QStringList &userReferenceTables()
{
    // Either table may be absent from the database; references() keeps only those present.
    static const QStringList tables{QStringLiteral("tbl_repair"), QStringLiteral("tbl_as")};
    return tables;
}

} // namespace

UserLoginScope UserLoginScope::current()
{
    // The values must follow the order of UserLoginScope's members.
    return {g_iUserCode, g_iLOfficeCode, g_iOfficeCode, IsAdminLogin()};
}

QStringList UserTable::SearchFields()
{
    QStringList captions;
    // Captions come out in item order, and listQuery finds an item again by its caption.
    for (const organisation::SearchItem &item : userSearchItems())
        captions << item.caption;
    return captions;
}

QString UserTable::listQuery(const QString &searchField, const QString &text) const
{
    // Inner joins leave out any account whose c_loffice or c_office has no matching row.
    QString sql = QStringLiteral(
        "SELECT local_user.mcode, local_user.branch, local_office.mname AS lname, office.mname AS oname, "
        "local_user.loginid, local_user.local_name, local_user.hp, local_user.tel, local_user.bigo, local_user.code "
        "FROM local_user INNER JOIN local_office ON local_office.code = local_user.c_loffice "
        "INNER JOIN office ON office.code = local_user.c_office");
    QStringList where;
    // Logins other than the administrator never see the account with code 1.
    if (!m_scope.adminLogin)
        where << QStringLiteral("local_user.code <> 1");
    // A store-level login sees only its own store. A branch-level login sees its own branch,
    // unless its branch code is 1, in which case it sees every branch. For example, lofficeCode 5
    // adds "c_loffice = 5", while lofficeCode 1 adds nothing.
    if (!m_scope.isBranchLevel())
        where << QStringLiteral("local_user.c_office = ") + QString::number(m_scope.officeCode);
    else if (m_scope.lofficeCode != 1)
        where << QStringLiteral("local_user.c_loffice = ") + QString::number(m_scope.lofficeCode);
    // "TRUE" keeps the WHERE clause valid when there are no conditions, so the search text can
    // always be appended after it.
    sql += QStringLiteral(" WHERE ") + (where.isEmpty() ? QStringLiteral("TRUE") : where.join(QStringLiteral(" AND ")));
    // A caption that matches no item adds no search condition, so every account in scope is
    // listed.
    for (const organisation::SearchItem &item : userSearchItems()) {
        if (item.caption == searchField)
            sql += organisation::SearchCondition(item.columns, text);
    }
    return sql + QStringLiteral(" ORDER BY local_user.mcode");
}

QStringList UserTable::ListCells(QStringList cells)
{
    // Short rows are padded so that cells 1 and 3 always exist.
    while (cells.size() < 10)
        cells << QString();
    cells[1] = GetUserKindName(static_cast<int>(LeadingNumber(cells.at(1))));
    // An empty store name is shown as "지사직원".
    cells[3] = IfEmpty(cells.at(3), QStringLiteral("지사직원"));
    return cells;
}

QString UserTable::NextCode()
{
    return GetNextCode(QStringLiteral("local_user"), QStringLiteral("mcode"), g_iCodeLen);
}

bool UserTable::read(int code, UserRecord *rec)
{
    RecordsetPtr rs;
    // Never the password: the dialog has no use for it.
    if (OpenRecordset(rs, QStringLiteral("SELECT code, mcode, branch, c_office, c_loffice, loginid, local_name, tel, hp, "
                                         "bigo FROM local_user WHERE code = ")
                              + QString::number(code))
            < 0
        || !rs)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DispRec"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (rs->Eof()) {
        CloseRS(rs);
        return false;
    }
    rec->code = rs->Fields(QStringLiteral("code")).toInt();
    rec->mcode = rs->Fields(QStringLiteral("mcode"));
    // The kind is read as the leading number of the branch column.
    rec->branch = static_cast<int>(LeadingNumber(rs->Fields(QStringLiteral("branch"))));
    rec->officeCode = rs->Fields(QStringLiteral("c_office")).toInt();
    rec->lofficeCode = rs->Fields(QStringLiteral("c_loffice")).toInt();
    rec->loginid = rs->Fields(QStringLiteral("loginid"));
    rec->localName = rs->Fields(QStringLiteral("local_name"));
    rec->tel = rs->Fields(QStringLiteral("tel"));
    rec->hp = rs->Fields(QStringLiteral("hp"));
    rec->bigo = rs->Fields(QStringLiteral("bigo"));
    CloseRS(rs);
    return true;
}

namespace {

// A user refers to his store and his branch, store first.
QList<ReferredRow> userReferred(const UserRecord &rec)
{
    return {{QStringLiteral("office"), rec.officeCode, QStringLiteral("가맹점")},
            {QStringLiteral("local_office"), rec.lofficeCode, QStringLiteral("지사")}};
}

} // namespace

bool UserTable::insert(UserRecord *rec, const QString &password, bool autoCode)
{
    std::optional<ReferredRow> gone;
    // An empty password is kept as the digest of "", never as plain text.
    const QString digest = platform::password::makeDigest(password);
    // run takes the code to store. If a referred row has gone, it writes nothing, returns 0 and
    // leaves the row in gone.
    const auto run = [rec, &digest, &gone](const QString &code) {
        rec->mcode = code;
        gone = LockReferredRows(userReferred(*rec));
        if (gone)
            return 0;
        const QString sql =
            QStringLiteral("INSERT INTO local_user (mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, "
                           "tel, hp, bigo, updatechk) VALUES (")
            + QStringList{SQLText(rec->mcode), QString::number(rec->branch), QString::number(rec->officeCode),
                          QString::number(rec->lofficeCode), SQLText(rec->loginid), SQLText(digest),
                          SQLText(rec->localName), SQLText(rec->tel), SQLText(rec->hp), SQLText(rec->bigo),
                          SQLText(GetNowStamp())}
                  .join(QStringLiteral(", "))
            + QLatin1Char(')');
        const int rows = ExecSQL(sql);
        if (rows > 0) {
            // The new row's code comes from GetInsertID and is handed to the transaction as a row
            // that must still exist when the scope is kept.
            rec->code = GetInsertID();
            DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("local_user"), rec->code));
        }
        return rows;
    };
    bool stored = false;
    try {
        // run locks what the user refers to inside either scope.
        stored = autoCode ? InsertWithDrawnCode(QStringLiteral("local_user"), &UserTable::NextCode, run) > 0
                          : WriteReferring({}, [&] { return run(rec->mcode); }) > 0;
    } catch (const DbError &) {
        // The failed read has shown its box; nothing was stored.
        return false;
    }
    // The throw comes after the write scope has ended. It names the missing row's label, "가맹점" or
    // "지사".
    if (gone)
        throw ReferredRowGone(gone->what);
    return stored;
}

bool UserTable::update(const UserRecord &rec, const QString &password)
{
    // columns and values are parallel lists. mcode is never rewritten on update.
    QStringList columns{QStringLiteral("branch"), QStringLiteral("c_office"), QStringLiteral("c_loffice"),
                        QStringLiteral("loginid"), QStringLiteral("local_name"), QStringLiteral("tel"),
                        QStringLiteral("hp"), QStringLiteral("bigo"), QStringLiteral("updatechk")};
    QStringList values{QString::number(rec.branch), QString::number(rec.officeCode),
                       QString::number(rec.lofficeCode), SQLText(rec.loginid), SQLText(rec.localName),
                       SQLText(rec.tel), SQLText(rec.hp), SQLText(rec.bigo), SQLText(GetNowStamp())};
    // An empty password leaves loginpwd out, so the stored digest stays.
    if (!password.isEmpty()) {
        columns << QStringLiteral("loginpwd");
        values << SQLText(platform::password::makeDigest(password));
    }
    const QString sql = QStringLiteral("UPDATE local_user SET ") + SqlAssignments(columns, values);
    const QString row = QStringLiteral(" WHERE code = ") + QString::number(rec.code);
    // The referred branch and store are locked through WriteReferring. The own row is checked
    // against the same columns it is written with.
    return WriteReferring(userReferred(rec),
                          [&] {
                              DbTransaction::keptIfInOpenScope(
                                  KeptIfRowHolds(QStringLiteral("local_user"), rec.code, columns, values));
                              return ExecSQL(sql + row);
                          },
                          OwnRow{QStringLiteral("local_user"), rec.code, columns})
           > 0;
}

UserTable::IdCheck UserTable::checkLoginId(const QString &loginid, int exceptCode)
{
    try {
        // Code 1 may always take the administrator id. For example, adding "admin" (exceptCode 0)
        // leaves held empty and returns Taken without a count. Editing code 7 whose id is already
        // "ADMIN " falls through to the count.
        if (isAdministratorId(loginid) && exceptCode != 1) {
            // Any account named ADMIN would pass the administrator's login
            // test; only one that holds the id already may keep it.
            const QString held = exceptCode > 0 ? GetSQLValue(QStringLiteral("SELECT loginid FROM local_user WHERE code = ")
                                                              + QString::number(exceptCode))
                                                : QString();
            if (!isAdministratorId(held))
                return IdCheck::Taken;
        }
        QString where = QStringLiteral("loginid = ") + SQLText(loginid);
        // Excluding exceptCode keeps an account from clashing with itself.
        if (exceptCode > 0)
            where += QStringLiteral(" AND code <> ") + QString::number(exceptCode);
        return RecCount(QStringLiteral("local_user"), where) > 0 ? IdCheck::Taken : IdCheck::Free;
    } catch (const DbError &) {
        return IdCheck::Failed;
    }
}

QString UserTable::TakenIdMessage(const QString &loginid)
{
    return QLatin1Char('[') + loginid + QStringLiteral("]는(은) 이미 사용중인 ID입니다.");
}

bool UserTable::tableExists(const QString &table)
{
    // Looks the table up in information_schema within the current database.
    return RecCount(QStringLiteral("information_schema.TABLES"),
                    QStringLiteral("TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ") + SQLText(table))
           > 0;
}

QList<RowReference> UserTable::references()
{
    QList<RowReference> present;
    for (const QString &table : userReferenceTables()) {
        if (tableExists(table))
            present.append({table, QStringLiteral("c_client")});
    }
    return present;
}

int UserTable::referenceCount(int code)
{
    return CountReferences(references(), code);
}

DeleteOutcome UserTable::remove(int code)
{
    return DeleteUnlessReferenced(QStringLiteral("local_user"), QStringLiteral("code"), code, references());
}

bool UserTable::fillBranchCombo(QComboBox *cmb) const
{
    // The administrator lists every branch except code 1; any other login lists only its own
    // branch.
    return FillCombo(cmb, QStringLiteral("local_office"), QStringLiteral("mname"), false,
                     m_scope.isAdministrator() ? QStringLiteral("code <> 1")
                                               : QStringLiteral("code = ") + QString::number(m_scope.lofficeCode));
}

bool UserTable::fillStoreCombo(QComboBox *cmb, int branchCode) const
{
    // A branch code of 0 or less empties the list and counts as success.
    if (branchCode <= 0) {
        cmb->clear();
        return true;
    }
    // A branch-level login lists the stores of the chosen branch, except code 1.
    if (m_scope.isBranchLevel())
        return FillCombo(cmb, QStringLiteral("office"), QStringLiteral("mname"), false,
                         QStringLiteral("code <> 1 AND c_loffice = ") + QString::number(branchCode), QString(),
                         QStringLiteral("지사직원"));
    // A store-level login lists only its own store, whatever branch is chosen.
    return FillCombo(cmb, QStringLiteral("office"), QStringLiteral("mname"), false,
                     QStringLiteral("code = ") + QString::number(m_scope.officeCode));
}

// Examples: (true, 0, any) gives 1, (true, 9, any) gives 9, (false, any, 5) gives 5, and (false,
// any, 0) gives 1.
int UserTable::OfficeToSave(bool chosen, int itemData, int storedOffice)
{
    if (chosen)
        return itemData == 0 ? 1 : itemData;
    return storedOffice > 0 ? storedOffice : 1;
}
