#pragma once

#include "database/guardeddelete.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

// Who is logged in, as the user list and the user dialog decide from it.
struct UserLoginScope {
    int userCode = 0;    // 1: the administrator
    int lofficeCode = 0; // the login's branch
    int officeCode = 0;  // the login's store; 1: a branch-level login
    bool adminLogin = false; // the login id is exactly "ADMIN"

    static UserLoginScope current();
    bool isAdministrator() const { return userCode == 1; }
    bool isBranchLevel() const { return officeCode == 1; }
};

// One account as the user dialog edits it. The password is never part of
// it: it goes in only as typed, and is never read back.
struct UserRecord {
    int code = 0;
    QString mcode;
    int branch = 0;      // 0 branch staff, 1 store staff
    int officeCode = 1;  // c_office; 1: no store
    int lofficeCode = 1; // c_loffice
    QString loginid;
    QString localName;
    QString tel;
    QString hp;
    QString bigo;
};

// Every statement on local_user, seen from one login. Typed text goes in
// escaped; failures of the database layer have shown their boxes by the
// time these return.
class UserTable {
public:
    explicit UserTable(const UserLoginScope &scope) : m_scope(scope) {}

    const UserLoginScope &scope() const { return m_scope; }

    // The list window's search fields, in the combo's order.
    static QStringList SearchFields();
    // The list: the accounts the login may see, joined with their branch and
    // store (an account whose branch or store row is missing is left out);
    // the administrator's row only for the "ADMIN" login. Columns mcode,
    // branch, lname, oname, loginid, local_name, hp, tel, bigo, code, ordered
    // by mcode. The typed text keeps % and _ as wildcards; an empty text or
    // an unknown field adds no condition.
    QString listQuery(const QString &searchField, const QString &text) const;
    // The ten cells of the list's row from the fields of a row of
    // listQuery's result: the kind as its name, "지사직원" for a store
    // without a name.
    static QStringList ListCells(QStringList fields);

    // The next automatic code; "" after the box when the series is used up.
    // Raises DbError when the read fails.
    static QString NextCode();

    // The row with that code into rec; false when there is none. Raises
    // DbError when the read failed (its box has been shown).
    static bool read(int code, UserRecord *rec);
    // Adds rec with the digest of password (an empty one too) and sets
    // rec->code; with autoCode the code is drawn under the code lock and
    // written into rec->mcode. False when nothing was stored. Raises as
    // update does.
    static bool insert(UserRecord *rec, const QString &password, bool autoCode);
    // Rewrites the row rec.code, mcode left alone; an empty password keeps
    // the stored one. False when no row changed.
    // Both lock the user's store and branch first (shared) and raise
    // ReferredRowGone, writing nothing, when one was deleted meanwhile, and
    // HeldElsewhere when a row held elsewhere kept them past the usual wait.
    static bool update(const UserRecord &rec, const QString &password);

    enum class IdCheck { Free, Taken, Failed };
    // Whether another account holds the id (compared as the unique key
    // does, without regard to case). "ADMIN" is the administrator's: it
    // counts as taken for any other account, unless that account holds it
    // already. exceptCode is the account being edited, 0 for a new one.
    // Failed: the count could not be made (its box shown).
    static IdCheck checkLoginId(const QString &loginid, int exceptCode);
    static QString TakenIdMessage(const QString &loginid);

    // Rows of the tables that refer to the account; a table the database
    // lacks counts none. Raises DbError when a count fails.
    static int referenceCount(int code);
    // Deletes the account unless a reference appeared since the count,
    // counted again with its row locked. Raises DbError when a count fails.
    static DeleteOutcome remove(int code);

    // The branch list: every branch but the placeholder for the
    // administrator, the login's own branch for anyone else.
    // Both fills give false when the read failed (its box shown).
    bool fillBranchCombo(QComboBox *cmb) const;
    // The store list for the branch chosen: "지사직원" and the branch's
    // stores for a branch-level login, the login's own store for a store
    // login. branchCode 0 (no branch chosen) empties it. Nothing selected.
    bool fillStoreCombo(QComboBox *cmb, int branchCode) const;

    // c_office to save: the chosen store, 1 for "지사직원" (item data 0);
    // with nothing chosen the stored store of an edit stays (an account
    // whose store the list does not offer keeps it), else 1.
    static int OfficeToSave(bool chosen, int itemData, int storedOffice);

private:
    static bool tableExists(const QString &table);
    // The referring tables the database has.
    static QList<RowReference> references();

    UserLoginScope m_scope;
};
