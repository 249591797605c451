#pragma once

// Small record windows over a table of their own (t_widget: code, mcode,
// mname, price, bigo; t_widgetuse refers to it), built on the three record
// bases the way the customer, product and organisation windows are.
#include "common/appstate.h"
#include "common/msgbox.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/userpaths.h"
#include "shell/ui/recorddialogbase.h"
#include "shell/ui/recordlistbase.h"
#include "shell/ui/recordpickerbase.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "support/whenmodal.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace recordbases {

// Fields 0 code, 1 name (required), 2 price (numeric), 5 memo: the indexes
// leave gaps on purpose.
class WidgetDialog : public RecordDialogBase {
    Q_OBJECT
public:
    explicit WidgetDialog(QWidget *parent = nullptr);
    int dispRecCalls = 0;

protected:
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
};

class WidgetList : public RecordListBase {
    Q_OBJECT
public:
    explicit WidgetList(QWidget *parent = nullptr);
    Q_INVOKABLE void SyncUpdateWidget(int eUpdateMode);

    WidgetDialog *widgetDialog() const { return static_cast<WidgetDialog *>(dialog()); }
    // The table whose rows refer to a widget; a missing one makes the count fail.
    QString referenceTable = QStringLiteral("t_widgetuse");
    int queries = 0;

protected:
    RecordDialogBase *CreateDialog() override { return new WidgetDialog; }
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override { return 4; }
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;
};

class WidgetPicker : public RecordPickerBase {
    Q_OBJECT
public:
    explicit WidgetPicker(QWidget *parent = nullptr);
    int ColName() const override { return 2; }
    int ColCode() const override { return 4; }
    Q_INVOKABLE void SyncUpdateWidget(int eUpdateMode);

    WidgetDialog *widgetDialog() { return static_cast<WidgetDialog *>(dialog()); }

protected:
    RecordDialogBase *CreateDialog() override { return new WidgetDialog; }
    void DesignListColumns(spread::SpreadModel *sheet) override;
    RecordRows QueryRows(const QString &sTxt, const QString &sWhr) override;
};

// Some other window that a dialog may be given as its caller.
class CallerWindow : public QWidget {
    Q_OBJECT
public:
    explicit CallerWindow(const QString &name) { setObjectName(name); }
    Q_INVOKABLE void SyncUpdateWidget(int eUpdateMode) { modes << eUpdateMode; }
    QList<int> modes;
};

// A run of its own: the tables, settings, layout folder, recorded boxes
// and notices, connection 0 open on the test database.
class RecordBaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts a widget and gives its code.
    int addWidget(const QByteArray &mcode, const QByteArray &name, int price = 0);
    QStringList notices();
    QStringList boxTexts() { return boxes->texts(); }
    QString setting(const QString &key) const;

    TestDatabase db{TestDatabase::Empty};
    ScopedSettingsFolder settingsFolder;
    QTemporaryDir dataFolder;
    QString previousData;
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launches;
};

} // namespace recordbases
