#include "shell/loginuser.h"

#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/passworddigest.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/values.h"

#include <optional>

namespace {

const QString kUserSelect = QStringLiteral(
    "SELECT local_user.code, local_user.local_name, local_user.c_loffice, local_user.c_office, "
    "office.crate, office.orate, office.ncrate, office.custno, office.mcode, local_office.mcode "
    "FROM local_user INNER JOIN office ON office.code = local_user.c_office "
    "INNER JOIN local_office ON local_office.code = office.c_loffice WHERE ");

int leadingInt(const QString &s)
{
    return static_cast<int>(LeadingNumber(s));
}

void showReadError(const DbError &e)
{
    ShowTrappedError({e.number(), e.description()}, QStringLiteral("GetLoginUserInfo"),
                     QStringLiteral("Module modMain"));
}

// Writes the state from the first row; false when there is none, nothing
// when the read failed (its box shown). The values written before a
// failing read keep their new contents.
std::optional<bool> readUserState(const QString &sWhere)
{
    RecordsetPtr rs;
    std::optional<bool> found = false;
    try {
        if (OpenRecordset(rs, kUserSelect + sWhere) < 0 || !rs)
            throw DbError(DbError::ObjectNotSet, QStringLiteral("GetLoginUserInfo"),
                          QStringLiteral("Object variable or With block variable not set"));
        if (!rs->Eof()) {
            g_iUserCode = leadingInt(rs->Fields(0));
            g_sUserName = rs->Fields(1);
            g_sPrintHeadLeft = g_sUserName;
            g_iLOfficeCode = leadingInt(rs->Fields(2));
            g_iOfficeCode = leadingInt(rs->Fields(3));
            g_sOfficeMCode = rs->Fields(8);
            g_sLOfficeMCode = rs->Fields(9);
            g_dCRate = LeadingNumber(rs->Fields(4)) / 100;
            g_dORate = LeadingNumber(rs->Fields(5)) / 100;
            g_dNCRate = LeadingNumber(rs->Fields(6)) / 100;
            g_sCustNo = rs->Fields(7);
            found = true;
        }
    } catch (const DbError &e) {
        showReadError(e);
        found.reset();
    }
    CloseRS(rs);
    return found;
}

QString idCondition(const QString &sLoginID, LoginIdMatch match)
{
    const QString given = match == LoginIdMatch::AsGiven ? sLoginID : sLoginID.toUpper();
    const QString id = QLatin1Char('\'') + SQLEscape(given) + QLatin1Char('\'');
    return match == LoginIdMatch::BothUpper ? QStringLiteral("UPPER(loginid) = ") + id
                                            : QStringLiteral("loginid = ") + id;
}

} // namespace

void GetLoginUserInfo(const QString &sLoginID)
{
    readUserState(QStringLiteral("local_user.loginid = '") + SQLEscape(sLoginID) + QLatin1Char('\''));
}

bool IsAdminLogin()
{
    return g_sLoginID == QLatin1String("ADMIN");
}

QString GetUserKindName(int iKind)
{
    switch (iKind) {
    case 0: return QStringLiteral("지사사용자");
    case 1: return QStringLiteral("가맹점사용자");
    default: return QString();
    }
}

void ClearLoginUserState()
{
    g_sLoginID.clear();
    g_iUserCode = 0;
    g_sUserName.clear();
    g_iLOfficeCode = 0;
    g_iOfficeCode = 0;
    g_sLOfficeMCode.clear();
    g_sOfficeMCode.clear();
    g_sPrintHeadLeft.clear();
    g_dCRate = 0;
    g_dORate = 0;
    g_dNCRate = 0;
    g_sCustNo.clear();
}

namespace {

std::optional<bool> readUserStateOf(int iUserCode)
{
    return readUserState(QStringLiteral("local_user.code = ") + QString::number(iUserCode));
}

} // namespace

bool LoadLoginUserState(int iUserCode)
{
    return readUserStateOf(iUserCode).value_or(false);
}

namespace {

struct Account {
    int code = 0;
    QString loginpwd;
};

// The one account the id names; code 0 when none or several; nothing when
// the query failed (its box shown).
std::optional<Account> findAccount(const QString &sLoginID, LoginIdMatch match)
{
    RecordsetPtr rs;
    Account account;
    // A blank id names no login account, whatever rows lack a login id.
    if (sLoginID.trimmed().isEmpty())
        return account;
    const int rows =
        OpenRecordset(rs, QStringLiteral("SELECT code, loginpwd FROM local_user WHERE ") + idCondition(sLoginID, match));
    if (rows < 0)
        return std::nullopt;
    if (rows == 1 && rs && !rs->Eof()) {
        account.code = leadingInt(rs->Fields(0));
        account.loginpwd = rs->Fields(1);
    }
    CloseRS(rs);
    return account;
}

} // namespace

int FindAccountCode(const QString &sLoginID, LoginIdMatch match)
{
    return findAccount(sLoginID, match).value_or(Account()).code;
}

namespace {

// Only the value that was checked is replaced: a password changed meanwhile stays.
// A lost answer needs no box: the password was right either way, and a
// value still plain is replaced at the next login.
void replacePlainByDigest(const Account &account)
{
    if (account.loginpwd.isEmpty() || platform::password::isDigest(account.loginpwd))
        return;
    try {
        ExecSQLAnswered(QStringLiteral("UPDATE local_user SET loginpwd = '")
                        + SQLEscape(platform::password::makeDigest(account.loginpwd))
                        + QStringLiteral("' WHERE code = ") + QString::number(account.code)
                        + QStringLiteral(" AND loginpwd = '") + SQLEscape(account.loginpwd) + QLatin1Char('\''));
    } catch (const DbError &) {
        // The failed statement has shown its box; the password was right all the same.
    } catch (const HeldElsewhere &held) {
        MsgInfo(held.text()); // as any other change that a lock held elsewhere refused
    }
}

} // namespace

int CheckAccount(const QString &sLoginID, const QString &sPassword, LoginIdMatch match)
{
    const std::optional<Account> found = findAccount(sLoginID, match);
    if (!found)
        return kAccountNotRead;
    const Account &account = *found;
    if (account.code == 0)
        return 0;
    const bool ok = sPassword.isEmpty() ? platform::password::isEmptyPassword(account.loginpwd)
                                        : platform::password::verify(sPassword, account.loginpwd);
    if (!ok)
        return 0;
    replacePlainByDigest(account);
    return account.code;
}

LoginOutcome LogInAccount(const QString &sLoginID, const QString &sPassword, LoginIdMatch match)
{
    const int code = CheckAccount(sLoginID, sPassword, match);
    if (code == kAccountNotRead)
        return LoginOutcome::NotRead;
    if (code == 0)
        return LoginOutcome::Refused;
    ClearLoginUserState();
    const std::optional<bool> state = readUserStateOf(code);
    if (state.value_or(false))
        return LoginOutcome::LoggedIn;
    ClearLoginUserState();
    // A row gone since the check refuses; a read that failed is no answer.
    return state ? LoginOutcome::Refused : LoginOutcome::NotRead;
}

bool IsEmptyPassword(const QString &sLoginID)
{
    QString stored;
    try {
        stored = GetSQLValue(QStringLiteral("SELECT loginpwd FROM local_user WHERE UPPER(loginid) = '")
                             + SQLEscape(sLoginID.toUpper()) + QLatin1Char('\''));
    } catch (const DbError &) {
        return false;
    }
    return platform::password::isEmptyPassword(stored);
}

QStringList LoginIdList()
{
    QStringList ids;
    RecordsetPtr rs;
    try {
        if (OpenRecordset(rs, QStringLiteral("SELECT loginid FROM local_user WHERE loginid <> '' ORDER BY loginid")) > 0
            && rs) {
            for (; !rs->Eof(); rs->MoveNext())
                ids << rs->Fields(0);
        }
    } catch (const DbError &) {
        // The failed statement has shown its box.
    }
    CloseRS(rs);
    return ids;
}

namespace {

// A failed read reads as empty, as a missing row does.
QString valueOrEmpty(const QString &sql)
{
    try {
        return GetSQLValue(sql);
    } catch (const DbError &) {
        return QString();
    }
}

QString caption(const QString &table, int code)
{
    const QString where = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE code = ") + QString::number(code);
    return valueOrEmpty(QStringLiteral("SELECT mname") + where) + QLatin1Char('(')
         + valueOrEmpty(QStringLiteral("SELECT mcode") + where) + QLatin1Char(')');
}

} // namespace

QString BranchCaption(int iLOfficeCode)
{
    return caption(QStringLiteral("local_office"), iLOfficeCode);
}

QString StoreCaption(int iOfficeCode)
{
    return caption(QStringLiteral("office"), iOfficeCode);
}
