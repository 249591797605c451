/*
 * A single-select lookup dialog built on ZipSearchDialog for the Lookup window; the constructor
 * adds captions around the search row and sets up a five-column grid. RefreshSheet runs
 * LookupSearch on the typed text for the branch and fills the grid. It also records in
 * m_notSearched whether the areas could not be read. takeRow stores the formatted zip in m_sPost
 * and columns 2 to 4 joined by spaces in m_sAddr; takeSelection applies it to the active row and
 * takeOnlyHit to row 1.
 */
#include "zipcode/ui/frmzipcode.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "controls/spread/spreadgrid.h"
#include "grid/spreadhelpers.h"
#include "zipcode/zipquery.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

frmZipcode::frmZipcode(QWidget *parent) : ZipSearchDialog(zipcode::ZipWindow::Lookup, parent)
{
    setObjectName(QStringLiteral("frmZipcode"));
    auto *caption = new QLabel(QStringLiteral("읍/면/동"), this);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    caption->setAlignment(Qt::AlignCenter);
    searchRowStart()->addWidget(caption);
    searchRowEnd()->addWidget(new QLabel(QStringLiteral("(읍/면/동을 입력하세요.)"), this));

    spread::SpreadModel *m = spList()->sheet();
    m->setMaxCols(5);
    const QStringList heads{QStringLiteral("우편번호"), QStringLiteral("시/도"), QStringLiteral("구/군"),
                            QStringLiteral("동/면"), QStringLiteral("번지")};
    for (int c = 1; c <= heads.size(); ++c)
        m->setText(c, 0, heads[c - 1]);
    // Column 1 keeps its default width.
    m->setColWidth(2, 10);
    m->setColWidth(3, 10.37);
    m->setColWidth(4, 22.5);
    m->setColWidth(5, 13.62);
    spList()->setOperationMode(spread::OperationMode::SingleSelect);
}

void frmZipcode::RefreshSheet()
{
    setCursor(Qt::WaitCursor);
    // The grid is emptied before the search, and fillGrid then fills it from m_rs.
    spList()->sheet()->setMaxRows(0);
    m_notSearched = zipcode::LookupSearch(connection(), g_iLOfficeCode, txtinput()->text(), m_rs)
                    == zipcode::LookupOutcome::AreasNotRead;
    fillGrid();
    unsetCursor();
}

bool frmZipcode::takeRow(int row)
{
    // Row 0 is the header and an empty zip marks an empty row; both are refused, leaving m_sPost
    // and m_sAddr unchanged.
    if (row <= 0)
        return false;
    const QString zip = GetSpreadText(spList(), 1, row);
    if (zip.isEmpty())
        return false;
    m_sPost = zipcode::FormatPickedZip(zip);
    m_sAddr = GetSpreadText(spList(), 2, row) + QLatin1Char(' ') + GetSpreadText(spList(), 3, row)
              + QLatin1Char(' ') + GetSpreadText(spList(), 4, row);
    return true;
}

bool frmZipcode::takeSelection()
{
    return takeRow(spList()->activeRow());
}

quint8 frmZipcode::takeOnlyHit()
{
    // Returns 1 when row 1 holds a zip; otherwise it shows a message and returns 0.
    if (takeRow(1))
        return 1;
    MsgPlain(QStringLiteral("데이터에 문제가 있어 우편번호를 찾을 수 없습니다."), platform::MsgIcon::Information);
    return 0;
}
