#pragma once

#include "shell/ui/recordlistbase.h"

class fBUser_Save;

// 사용자관리: the accounts the login may see (the administrator's own row
// only for the "ADMIN" login), added and edited in fBUser_Save, deleted
// once no repair or service row names them.
class fBUser_Admin : public RecordListBase {
    Q_OBJECT
public:
    explicit fBUser_Admin(QWidget *parent = nullptr);

    // The dialog's saved account into the grid: a new last row after an
    // insert (1), the active row otherwise. Runs no query.
    Q_INVOKABLE void SyncUpdateUser(int eUpdateMode);

    fBUser_Save *userDialog() const;

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override { return 10; }
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;
};
