#pragma once

#include "shell/searchorregister.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// A window that may call a record dialog back after a save, by its name
// (compared in upper case), and whether the save also becomes the search
// result (pickers).
struct RecordDialogCaller {
    QString name;
    bool setsSearchResult = false;
};

// What a record dialog is: its window name ("fBCust_Save"), the caption
// before SetFormMode ("고객관리 등록"), the table whose mcode a short typed
// code is completed over, its own list window (offers the keep-adding box),
// the callback's name ("SyncUpdateCust") and callers, and the field whose
// text a picker caller gets as the search result's name.
struct RecordDialogConfig {
    QString name;
    QString caption;
    QString table;
    QString listWindow;
    QByteArray callback;
    QList<RecordDialogCaller> callers;
    int nameField = 1;
};

// The record-dialog contract every edit dialog follows (customers,
// products, branches, stores, users): modes, captions, the two remembered
// boxes, the management-code field, F2 and Esc, the save sequence and the
// callback to the calling window. A subclass builds its fields with
// makeField(), places them on body(), and supplies the table-specific
// steps below.
//
// Loading (the fields cleared, mode 1, the boxes read from the settings
// store) runs at the first SetFormMode, show or save after the dialog was
// made or closed; the dialog object itself outlives its closings.
class RecordDialogBase : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    explicit RecordDialogBase(RecordDialogConfig config, QWidget *parent = nullptr);
    ~RecordDialogBase() override;

    // RecordDialog
    void SetFormMode(int Mode, QWidget *Frm = nullptr, int iCode = 0) override;
    // Null for an index the dialog has no field for.
    QLineEdit *htField(int index) override;
    void btnSave_Click() override;
    void ShowModal() override;

    // The record shown (edit) or inserted by the last save (new); 0 before.
    int g_iCode = 0;

    int mode() const { return m_mode; }
    QWidget *callingWindow() const { return m_caller; }
    const RecordDialogConfig &config() const { return m_config; }

    QCheckBox *chkAuto() const { return m_chkAuto; }
    QCheckBox *chkCun() const { return m_chkCun; }
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }
    // The panel that fills the window; the subclass's controls go on it.
    QFrame *body() const { return m_body; }

    // Settings keys of the two boxes: the window name in upper case
    // followed by "_CHKAUTO" / "_CHKCUNTINUE".
    QString chkAutoKey() const;
    QString chkCunKey() const;

    // The loading steps; runs on its own when needed (see above).
    void FormLoad();

protected:
    // An entry field of the htField array; inputType 1 is numeric (cleared
    // to "0"). It asks for Hangul input when it takes the focus.
    QLineEdit *makeField(int index, int inputType = 0);
    int fieldInputType(int index) const;
    QList<int> fieldIndexes() const { return m_fields.keys(); }

    struct RequiredField {
        QWidget *control;
        QString label;
    };

    // A read the dialog stands on (the record it shows, a list it offers)
    // could not be made; its box has been shown. The dialog shows nothing
    // built on it: it is not opened, or it closes, and it saves nothing,
    // until it is loaded afresh.
    void readFailed();
    bool hasReadFailed() const { return m_readFailed; }
    // DispRec's read of its record: read's answer (false: no such row); a
    // read that raised DbError shows the trapped-error box naming DispRec
    // and the window (none after a told loss), calls readFailed() and
    // gives false.
    bool readRecord(const std::function<bool()> &read);

    // Table-specific steps.
    virtual void SetFieldLength() {}
    // Numeric fields "0", the others "".
    virtual void ClearFields();
    // Shows the record with the code; no row: the fields stay as they are.
    // A read that failed calls readFailed().
    virtual void DispRec(int iCode) = 0;
    // Stores the record (mode 1 inserts and sets g_iCode, mode 2 updates
    // g_iCode's row); false when no row changed or the statement failed.
    // The failure box is the base's.
    virtual bool SaveRec() = 0;
    // Required after the code (checked by the base when chkAuto is off), in order.
    virtual QList<RequiredField> requiredFields() = 0;
    // Where the focus goes when codes are automatic (default htField(1)).
    virtual QWidget *firstFieldAfterCode();
    // True skips every required check, the code's included (a dialog whose
    // login may leave them empty).
    virtual bool skipsRequiredChecks() const { return false; }
    // After the required checks, before SaveRec: false stops the save
    // quietly (the subclass has said why).
    virtual bool BeforeSaveRec() { return true; }

    // A label panel left of a field (1515 x 330 twips unless told), in the
    // design colour that the style pass recolours for required fields; on
    // body() unless another panel is given.
    QLabel *makeCaption(const QString &text, int left, int top, int width = 1515,
                        Qt::Alignment align = Qt::AlignCenter, QWidget *parent = nullptr);

    // Field events for the subclass; the code field's upper-casing and
    // completion are the base's and run before these.
    // A key press in a field; true swallows it.
    virtual bool FieldKeyPress(int index, QKeyEvent *e);
    // The user leaves the field for another control of the dialog (not
    // btnClose, which does not validate).
    virtual void FieldValidate(int index);
    virtual void FieldChange(int index);

    // Where the focus goes after a load, a display or a keep-adding clear.
    void focusFirstField();

    void done(int r) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool previewKey(QKeyEvent *e);
    void completeCode();
    void callBack();
    void chkAuto_Click();
    void chkCun_Click();
    void ensureLoaded();

    RecordDialogConfig m_config;
    int m_mode = 1;
    bool m_loaded = false;
    bool m_readFailed = false;
    QPointer<QWidget> m_caller;
    QMap<int, QLineEdit *> m_fields;

    QFrame *m_body = nullptr;
    QCheckBox *m_chkAuto = nullptr;
    QCheckBox *m_chkCun = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClose = nullptr;
};
