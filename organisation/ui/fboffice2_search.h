#pragma once

#include "shell/ui/recordpickerbase.h"

// The store picker (가맹점검색): stores whose name, code, representative or
// business number, or whose branch's name, holds the text, by name. A
// caller's condition replaces the login scope (administrator by the login
// id "ADMIN"; a branch login its branch's stores, a store login its own).
// Adds and edits in its own fBOffice2_Save.
class fBOffice2_Search : public RecordPickerBase {
    Q_OBJECT
public:
    explicit fBOffice2_Search(QWidget *parent = nullptr);

    int ColName() const override;
    int ColCode() const override;

    // Called back by the dialog after a save: 1 appends the saved store,
    // anything else rewrites the active row; the branch cell stays as it is.
    Q_INVOKABLE void SyncUpdateOffice2(int eUpdateMode);

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    RecordRows QueryRows(const QString &sTxt, const QString &sWhr) override;
};
