#pragma once

#include <QString>
#include <QStringList>

// The logged-in user: reading the account into the user's state, the login
// scope tests, and the account check every login path shares.

// Fills the user's state from the account with this login id, joined with
// its store and the store's branch. No row leaves the state as it was.
void GetLoginUserInfo(const QString &sLoginID);
// True when g_sLoginID is exactly "ADMIN".
bool IsAdminLogin();
// "지사사용자" for 0, "가맹점사용자" for 1, else "".
QString GetUserKindName(int iKind);

// Empties every value GetLoginUserInfo writes, and the login id.
void ClearLoginUserState();
// The same read as GetLoginUserInfo, for the account with this code. False
// when no row comes back or the read failed (the box has been shown).
bool LoadLoginUserState(int iUserCode);

// How a login window compares the typed id with `loginid`.
enum class LoginIdMatch {
    BothUpper,   // UPPER(loginid) = UPPER(id): the login window
    ColumnAsIs,  // loginid = UPPER(id): the re-login window
    AsGiven,     // loginid = id: the launcher's hand-over
};

// The code of the one account the id names; 0 when it names none or more
// than one, when it is blank, or when the query failed.
int FindAccountCode(const QString &sLoginID, LoginIdMatch match);

// CheckAccount's answer when the account could not be read (its box has
// been shown): no check was made, so the password is not known wrong.
inline constexpr int kAccountNotRead = -1;

// The account exists exactly once and the password matches its stored
// digest (or the plain value older installations kept; empty matches an
// account without a password). Gives the account's code, else 0, or
// kAccountNotRead. A plain value that matched is replaced by its digest,
// so it is in the clear no longer; should that write fail (its box shown),
// the login still stands.
int CheckAccount(const QString &sLoginID, const QString &sPassword, LoginIdMatch match);

enum class LoginOutcome {
    LoggedIn,
    Refused, // no such account, or a wrong password: the state is untouched
    // The account or the user's state could not be read (its box shown):
    // nothing is known of the id or the password. After a right password
    // the state stays empty (nobody's rights remain), else it is untouched.
    NotRead,
};
// A whole login: the account is checked first; only then is the current
// state cleared and the new user's state read by the account's code.
LoginOutcome LogInAccount(const QString &sLoginID, const QString &sPassword, LoginIdMatch match);

// True when the account of this id (compared in upper case) has no password:
// an empty value, the digest of "", or no such account. False when the
// account could not be read (its box shown): nothing says it has none.
bool IsEmptyPassword(const QString &sLoginID);

// Every login id of the accounts, in the database's ascending order; blank
// ids left out. A failed query gives what was read so far (its box shown).
QStringList LoginIdList();

// The role panel's text: the user's branch (for a branch user) or store
// as "name(mcode)"; a missing row gives "()".
QString BranchCaption(int iLOfficeCode);
QString StoreCaption(int iOfficeCode);
