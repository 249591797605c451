/*
 * Builds the multi-pick zip-code dialog on top of ZipSearchDialog. A combo box chooses which
 * address column a name search matches. RefreshSheet runs MultiPickSearch into the shared
 * recordset and grid. takeSelection turns the selected grid rows into joined pick records and
 * writes them through the caller's string reference, which is cleared at construction, so the
 * caller's text stays empty unless a selection is taken.
 */
#include "zipcode/ui/frmzipcodesp.h"

#include "controls/spread/spreadgrid.h"
#include "grid/spreadhelpers.h"
#include "zipcode/specialzipstore.h"
#include "zipcode/zipquery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

frmZipcodeSP::frmZipcodeSP(QString &sParam, QWidget *parent)
    : ZipSearchDialog(zipcode::ZipWindow::MultiPick, parent), m_sParam(sParam)
{
    setObjectName(QStringLiteral("frmZipcodeSP"));
    m_cmbSearch = new QComboBox(this);
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->setProperty("Index", 0);
    m_cmbSearch->setFont(QFont(QStringLiteral("굴림"), 10));
    // In the order of zipcode::NameColumn.
    m_cmbSearch->addItems({QStringLiteral("시/도"), QStringLiteral("구/군"), QStringLiteral("동/면"), QStringLiteral("번지")});
    // The items were added in NameColumn order, so the combo index doubles as the enum value; the
    // dialog starts on the Dong column.
    m_cmbSearch->setCurrentIndex(static_cast<int>(zipcode::NameColumn::Dong));
    searchRowStart()->addWidget(m_cmbSearch);

    spread::SpreadModel *m = spList()->sheet();
    m->setMaxCols(6);
    const QStringList heads{QStringLiteral("우편번호"), QStringLiteral("시/도"), QStringLiteral("구/군"),
                            QStringLiteral("동/면"),   QStringLiteral("번지"),  QStringLiteral("SEQ")};
    // Header texts go in row 0, columns 1 to 6, in the query's column order; SEQ is column 6 and
    // is hidden below.
    for (int c = 1; c <= heads.size(); ++c)
        m->setText(c, 0, heads[c - 1]);
    m->setColWidth(2, 10);
    m->setColWidth(3, 10.33);
    m->setColWidth(4, 22.5);
    m->setColWidth(5, 13.84);
    SetColHidden(spList(), 6, true);
    spList()->setOperationMode(spread::OperationMode::ExtendedSelect);

    m_sParam.clear();
}

void frmZipcodeSP::RefreshSheet()
{
    setCursor(Qt::WaitCursor);
    spList()->sheet()->setMaxRows(0);
    // currentIndex is -1 when no item is chosen; the clamp turns that into 0, the Sido column.
    const auto column = static_cast<zipcode::NameColumn>(std::max(0, m_cmbSearch->currentIndex()));
    zipcode::MultiPickSearch(connection(), column, txtinput()->text(), m_rs);
    fillGrid();
    unsetCursor();
}

bool frmZipcodeSP::takeSelection()
{
    spread::SpreadGrid *sp = spList();
    // When there is exactly one hit, that row is selected here, so it is taken even if the user
    // never selected it.
    if (sp->sheet()->maxRows() == 1) {
        sp->setActiveCell(1, 1);
        sp->setSelModeSelected(1, true);
    }
    const QList<int> rows = sp->selectedRows();
    if (rows.isEmpty())
        return false;
    QList<zipcode::ZipPickRecord> picked;
    for (int row : rows) {
        const QString zip = GetSpreadText(sp, 1, row);
        // Rows with an empty zip cell are skipped, but the method still reports true once any row
        // was selected.
        if (zip.isEmpty())
            continue;
        picked.append({zipcode::FormatPickedZip(zip), GetSpreadText(sp, 2, row), GetSpreadText(sp, 3, row),
                       GetSpreadText(sp, 4, row), GetSpreadText(sp, 5, row), GetSpreadText(sp, 6, row)});
    }
    m_sParam = zipcode::JoinPickRecords(picked);
    return true;
}

quint8 frmZipcodeSP::takeOnlyHit()
{
    takeSelection();
    return 1;
}
