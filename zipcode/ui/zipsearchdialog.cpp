/*
 * Base of the zip-code search dialogs, with the search row, the hit grid and the update button.
 * Button clicks, double clicks and the F3, F5 and Enter keys lead to SearchCommand and
 * SelectCommand, which call the subclass's RefreshSheet and takeSelection. The subclass's query
 * fills m_rs, and fillGrid copies those rows into the grid. done closes m_rs, while the kind's
 * connection from ZipConnection stays open for the run. An application-wide event filter,
 * installed in the constructor and removed in the destructor, catches keys for every widget of
 * this window.
 */
#include "zipcode/ui/zipsearchdialog.h"

#include "common/msgbox.h"
#include "common/zipcodepicker.h"
#include "common/ui/formlayout.h"
#include "controls/spread/spreadgrid.h"
#include "database/closers.h"
#include "zipcode/zipquery.h"
#include "zipcode/zipupdate.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    // With autoDefault off, no button becomes the dialog's default, so Enter is left to
    // eventFilter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ZipSearchDialog::ZipSearchDialog(zipcode::ZipWindow kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(QStringLiteral("우편번호 검색"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // The fixed size is given in twips and converted to pixels.
    setFixedSize(twips::toPixels(8205), twips::toPixels(6675));

    const QFont searchFont(QStringLiteral("굴림"), 10); // 9.75 points
    m_searchRowStart = new QHBoxLayout;
    m_searchRowStart->setContentsMargins(0, 0, 0, 0);
    m_searchRowEnd = new QHBoxLayout;
    m_searchRowEnd->setContentsMargins(0, 0, 0, 0);
    m_txtinput = new QLineEdit(this);
    m_txtinput->setObjectName(QStringLiteral("txtinput"));
    m_txtinput->setFont(searchFont);
    m_btnSel = makeButton(QStringLiteral("선택 &S"), this);
    m_btnSel->setObjectName(QStringLiteral("btnSel"));
    m_btnClose = makeButton(QStringLiteral("닫기 &C"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *searchRow = new QHBoxLayout;
    searchRow->addLayout(m_searchRowStart);
    searchRow->addWidget(m_txtinput, 1);
    searchRow->addLayout(m_searchRowEnd);
    searchRow->addWidget(m_btnSel);
    searchRow->addWidget(m_btnClose);

    m_spList = new spread::SpreadGrid(this);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_btnDBUpdate = makeButton(QStringLiteral("최신 우편번호 업그레이드"), this);
    m_btnDBUpdate->setObjectName(QStringLiteral("btnDBUpdate"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_btnDBUpdate);
    bottom->addStretch();

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(searchRow);
    outer->addWidget(m_spList, 1);
    outer->addLayout(bottom);

    // The grid as both dialogs load it: locked cells, no rows, alternate rows.
    m_spList->setArrowCursor(true);
    spread::SpreadModel *m = m_spList->sheet();
    // Locking every cell makes the grid read-only.
    m->setLock(spread::All, spread::All, true);
    m->setMaxRows(0);
    m->setOddEvenRowColor(Qt::white, Qt::black, QColor(245, 245, 245), Qt::black);

    connect(m_btnSel, &QPushButton::clicked, this, &ZipSearchDialog::SelectCommand);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnDBUpdate, &QPushButton::clicked, this, &ZipSearchDialog::btnDBUpdate_Click);
    // Row 0 is the header, so a double click there selects nothing.
    connect(m_spList, &spread::SpreadGrid::dblClick, this, [this](int, int row) {
        if (row > 0)
            SelectCommand();
    });
    // This filter only serves the select-all-on-focus case; keys come through the application-wide
    // filter installed below.
    m_txtinput->installEventFilter(this);

    // The dialog object opens its connection as it is made (the first
    // time in the run).
    zipcode::ZipConnection(m_kind);
    // Application-wide, so key presses reaching child widgets such as the grid's internals also
    // pass through eventFilter.
    qApp->installEventFilter(this);
}

ZipSearchDialog::~ZipSearchDialog()
{
    qApp->removeEventFilter(this);
}

MdbConnection *ZipSearchDialog::connection() const
{
    return zipcode::ZipConnection(m_kind);
}

void ZipSearchDialog::fillGrid()
{
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(0);
    // The grid is emptied first, so a null or unopened recordset (State not 1) leaves no hits from
    // an earlier search.
    if (!m_rs || m_rs->State() != 1)
        return;
    std::vector<QStringList> rows = zipcode::RecordsetRows(*m_rs);
    // Data rows start at 1 because row 0 holds the headers.
    m->setMaxRows(static_cast<int>(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
}

quint8 ZipSearchDialog::InitForm(const QString &sData)
{
    // Empty text returns the same value as several hits, so the caller still shows the dialog.
    if (sData.isEmpty())
        return 2;
    m_txtinput->setText(sData);
    RefreshSheet();
    // A search that could not be made returns NotRead ahead of the row count, because its empty
    // grid proves nothing.
    if (m_notSearched)
        return ZipcodePicker::NotRead;
    const int rows = m_spList->sheet()->maxRows();
    // For example, 1 row gives takeOnlyHit's answer, 0 rows gives 0 and 5 rows gives 2.
    if (rows == 1)
        return takeOnlyHit();
    return rows >= 2 ? 2 : 0;
}

void ZipSearchDialog::SearchCommand()
{
    if (m_txtinput->text().isEmpty()) {
        MsgPlain(QStringLiteral("검색어를 입력하세요."), platform::MsgIcon::Information);
        return;
    }
    RefreshSheet();
    // Focus goes to the hits. If the failed search already showed its box, focus returns to the
    // search box. Otherwise a not-found message quoting the text is shown first.
    if (m_spList->sheet()->maxRows() > 0) {
        m_spList->setFocus();
    } else if (m_notSearched) {
        m_txtinput->setFocus(); // its box has told it
    } else {
        MsgPlain(QLatin1Char('\'') + m_txtinput->text() + QStringLiteral("' 를 찾을 수 없습니다."),
                 platform::MsgIcon::Information);
        m_txtinput->setFocus();
    }
}

void ZipSearchDialog::SelectCommand()
{
    if (takeSelection())
        accept();
    else
        MsgPlain(QStringLiteral("리스트에서 선택하세요."), platform::MsgIcon::Information);
}

bool ZipSearchDialog::DownloadFile(const QString &sURL, const QString &sLocalFile)
{
    return zipcode::DownloadFile(QUrl(sURL), sLocalFile, zipcode::ZipDownloadTimeoutMs());
}

void ZipSearchDialog::btnDBUpdate_Click()
{
    bool waiting = false;
    // The callback runs only after the user agrees, before the file is replaced. It closes this
    // dialog's recordset and sets a wait cursor. waiting records whether it ran, so the cursor is
    // restored only when it was set.
    const zipcode::UpdateResult result = zipcode::RunZipUpdate(m_kind, [this, &waiting] {
        CloseRS(m_rs);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
    });
    if (waiting)
        QApplication::restoreOverrideCursor();
    // fileFound is false only when reopening found no file (a declined update reports true); a
    // visible dialog then closes because it cannot search.
    if (!result.fileFound && isVisible())
        reject();
}

void ZipSearchDialog::showModalOver(QWidget *owner)
{
    // Passing windowFlags keeps the dialog flags, which a plain setParent(owner) would reset.
    if (owner && owner != parentWidget())
        setParent(owner, windowFlags());
    exec();
}

void ZipSearchDialog::done(int r)
{
    // Runs on accept and reject alike.
    CloseRS(m_rs); // the connection stays for the run
    QDialog::done(r);
}

bool ZipSearchDialog::event(QEvent *e)
{
    // On show, a grid already filled by InitForm gets focus; otherwise the search box does.
    if (e->type() == QEvent::Show) {
        if (m_spList->sheet()->maxRows() > 0)
            m_spList->setFocus();
        else
            m_txtinput->setFocus();
    }
    return QDialog::event(e);
}

bool ZipSearchDialog::eventFilter(QObject *watched, QEvent *e)
{
    // Returning false lets the line edit still handle its focus-in normally.
    if (watched == m_txtinput && e->type() == QEvent::FocusIn) {
        m_txtinput->selectAll();
        return false;
    }
    // Because the filter is application-wide, only key presses of widgets in this dialog's window
    // are handled.
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Any Ctrl, Alt or Shift modifier lets the key pass untouched, so Shift+Enter is not handled.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F3:
        m_txtinput->setFocus();
        return true;
    case Qt::Key_F5:
        SearchCommand();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_txtinput) {
            SearchCommand();
            return true;
        }
        // Enter inside the grid or its child widgets selects only while a data row (above 0) is
        // active; otherwise it passes on.
        if ((watched == m_spList || m_spList->isAncestorOf(static_cast<QWidget *>(watched)))
            && m_spList->activeRow() > 0) {
            SelectCommand();
            return true;
        }
        return false;
    default:
        return false;
    }
}
