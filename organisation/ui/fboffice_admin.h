#pragma once

#include "shell/ui/recordlistbase.h"

// The branch list (지점관리): every branch but the placeholder, for every
// login; edited in fBOffice_Save.
class fBOffice_Admin : public RecordListBase {
    Q_OBJECT
public:
    explicit fBOffice_Admin(QWidget *parent = nullptr);

    // Called back by the dialog after a save: 1 appends the saved branch,
    // anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateOffice(int eUpdateMode);

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override;
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;
};
