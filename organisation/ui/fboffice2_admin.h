#pragma once

#include "shell/ui/recordlistbase.h"

// The store list (가맹점관리): every store for the administrator (user code
// 1), the branch's stores for a branch login, its own store for a store
// login, which may neither add nor delete. Edited in fBOffice2_Save.
class fBOffice2_Admin : public RecordListBase {
    Q_OBJECT
public:
    // Reads the login as it stands: the window lives within one login.
    explicit fBOffice2_Admin(QWidget *parent = nullptr);

    // Called back by the dialog after a save: 1 appends the saved store,
    // anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateOffice2(int eUpdateMode);

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override;
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;
};
