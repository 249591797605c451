#pragma once

#include "database/recordset.h"
#include "zipcode/zipfile.h"

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// What the two zip-code search dialogs share: the search box, the select
// and close buttons, the hit list, the update button, the keys, and the
// initial search their callers drive. Each dialog kind keeps its own
// connection to the zip-code file for the run (ZipConnection).
class ZipSearchDialog : public QDialog {
    Q_OBJECT
public:
    ~ZipSearchDialog() override;

    // Empty text: 2 without searching. Otherwise the text is searched:
    // no hit 0, several 2, one hit taken at once (see takeOnlyHit); 3 when
    // the search could not be made.
    quint8 InitForm(const QString &sData = QString());
    // Runs the search for the text of txtinput.
    virtual void RefreshSheet() = 0;
    // Downloads sURL into sLocalFile; true on success.
    bool DownloadFile(const QString &sURL, const QString &sLocalFile);

    // Shows the dialog modally over owner (none: over no window).
    void showModalOver(QWidget *owner);

    // F5 and Enter in the search box.
    void SearchCommand();
    // The select button, Enter or a double click on a hit.
    void SelectCommand();
    void btnDBUpdate_Click();

    QLineEdit *txtinput() const { return m_txtinput; }
    QPushButton *btnSel() const { return m_btnSel; }
    QPushButton *btnClose() const { return m_btnClose; }
    QPushButton *btnDBUpdate() const { return m_btnDBUpdate; }
    spread::SpreadGrid *spList() const { return m_spList; }

protected:
    // Builds the common controls and takes the kind's connection.
    ZipSearchDialog(zipcode::ZipWindow kind, QWidget *parent);

    // Takes the picked row(s); false when there is nothing to take.
    virtual bool takeSelection() = 0;
    // InitForm's answer for a search with exactly one hit.
    virtual quint8 takeOnlyHit() = 0;

    MdbConnection *connection() const;
    // Puts the rows of m_rs into the grid.
    void fillGrid();
    // Where a dialog puts its own controls, in front of the search box.
    QHBoxLayout *searchRowStart() const { return m_searchRowStart; }
    // ... and after it.
    QHBoxLayout *searchRowEnd() const { return m_searchRowEnd; }

    RecordsetPtr m_rs;
    // The last search could not be made (a read of the server failed, its
    // box shown): its empty list says nothing was found no more than that.
    bool m_notSearched = false;

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void done(int r) override;

private:
    zipcode::ZipWindow m_kind;
    QHBoxLayout *m_searchRowStart = nullptr;
    QHBoxLayout *m_searchRowEnd = nullptr;
    QLineEdit *m_txtinput = nullptr;
    QPushButton *m_btnSel = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnDBUpdate = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
