#pragma once

#include "shell/ui/recordpickerbase.h"

// The branch picker (지사검색): every branch but the placeholder whose code,
// name, representative or memo holds the text, by code, whatever the login
// and whatever condition the caller gives. Adds and edits in its own
// fBOffice_Save.
class fBOffice_Search : public RecordPickerBase {
    Q_OBJECT
public:
    explicit fBOffice_Search(QWidget *parent = nullptr);

    int ColName() const override;
    int ColCode() const override;

    // Called back by the dialog after a save: 1 appends the saved branch,
    // anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateOffice(int eUpdateMode);

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    RecordRows QueryRows(const QString &sTxt, const QString &sWhr) override;
};
