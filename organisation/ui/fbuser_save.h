#pragma once

#include "organisation/usertable.h"
#include "shell/ui/recorddialogbase.h"

class QComboBox;

// The user account dialog: fields 0 code, 1 login id, 2 password (shown as
// stars, never filled from the database), 3 name, 4 mobile, 5 telephone,
// 6 memo; the kind, branch and store lists. Calls back fBUser_Admin's
// SyncUpdateUser.
class fBUser_Save : public RecordDialogBase {
    Q_OBJECT
public:
    explicit fBUser_Save(QWidget *parent = nullptr);

    QComboBox *cmbBranch() const { return m_cmbBranch; }   // kind: 지사사용자 / 가맹점사용자
    QComboBox *cmbOffice() const { return m_cmbOffice; }   // branch
    QComboBox *cmbOffice2() const { return m_cmbOffice2; } // store

protected:
    void SetFieldLength() override;
    void ClearFields() override;
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
    // The "ADMIN" login saves without any required check.
    bool skipsRequiredChecks() const override;
    QWidget *firstFieldAfterCode() override;
    // The login id must be free (unique, and "ADMIN" only for code 1).
    bool BeforeSaveRec() override;
    void FieldValidate(int index) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void cmbOffice_Click();
    // False after the taken-id box (field 1 emptied and focused) or a
    // count that failed (its box shown).
    bool loginIdFree();

    UserTable m_table{UserLoginScope()};
    // c_office of the account shown; kept when the store list cannot show it.
    int m_storedOffice = 0;
    // The id's check could not be made in the step under way (its box
    // shown): F2 checks on leaving the field and again on saving, and tells
    // one failure once.
    bool m_idUnread = false;
    QComboBox *m_cmbBranch = nullptr;
    QComboBox *m_cmbOffice = nullptr;
    QComboBox *m_cmbOffice2 = nullptr;
};
