/*
 * Builds a window with a one-row SpreadGrid as its toolbar above a PreviewPane that shows the
 * job's pages from MakeJobLayout. The toolbar's even columns hold button cells and its odd columns
 * are thin spacers. Clicks on row 1 reach ToolbarClick, which pages, zooms, or opens the print and
 * page setup dialogs. Those dialogs can change the pages, so Activate rebuilds the layout, the
 * counter and the Next/Previous states afterwards and whenever the window becomes active. A button
 * is disabled by locking its cell under sheet protection, with grey text and the greyed picture.
 */
#include "grid/print/frmspprint_preview.h"

#include "grid/print/frmspprint_pagesetup.h"
#include "grid/print/frmspprint_printdlg.h"
#include "grid/print/gridprinter.h"
#include "grid/print/previewpane.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"
#include "controls/spread/spreadgrid.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QPointer<FrmSPPrint_Preview> s_preview;

// These are toolbar columns. Buttons sit on even columns, the page counter is at 14, and the odd
// columns 1..17 are spacers.
constexpr int kNext = 2, kPrevious = 4, kZoom = 6, kPrint = 8, kSetup = 10, kCounter = 14, kClose = 16;

// The ten toolbar pictures: an enabled and a greyed form of the arrows, and
// one picture each for zoom, print, setup and close.
std::array<QPixmap, 11> makeImages(QStyle *style)
{
    std::array<QPixmap, 11> img;
    auto std = [&](QStyle::StandardPixmap sp, QIcon::Mode mode) {
        return style->standardIcon(sp).pixmap(16, 16, mode);
    };
    // Indexes match the picture numbers in SetupToolbar and the idx arguments elsewhere: 7/8 are
    // Next enabled/greyed and 3/4 are Previous enabled/greyed.
    img[1] = std(QStyle::SP_FileDialogContentsView, QIcon::Normal);
    img[3] = std(QStyle::SP_ArrowBack, QIcon::Normal);
    img[4] = std(QStyle::SP_ArrowBack, QIcon::Disabled);
    img[6] = std(QStyle::SP_DialogSaveButton, QIcon::Normal);
    img[7] = std(QStyle::SP_ArrowForward, QIcon::Normal);
    img[8] = std(QStyle::SP_ArrowForward, QIcon::Disabled);
    img[9] = std(QStyle::SP_FileDialogDetailedView, QIcon::Normal);
    img[10] = std(QStyle::SP_DialogCloseButton, QIcon::Normal);
    return img;
}

} // namespace

FrmSPPrint_Preview *FrmSPPrint_Preview::instance()
{
    return s_preview.data();
}

FrmSPPrint_Preview::FrmSPPrint_Preview(QWidget *parent) : QDialog(parent)
{
    // The newest preview becomes the instance that the print dialog consults for the current page.
    s_preview = this;
    setObjectName(QStringLiteral("FrmSPPrint_Preview"));
    setWindowTitle(QStringLiteral("스프레드 인쇄 미리보기"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_images = makeImages(style());
    fpSpread1 = new spread::SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpreadPreview1 = new printing::PreviewPane(this);
    fpSpreadPreview1->setObjectName(QStringLiteral("fpSpreadPreview1"));
    // The toolbar has only row 1; the click's third argument is ignored.
    connect(fpSpread1, &spread::SpreadGrid::buttonClicked, this, [this](int col, int row, int) {
        if (row == 1)
            ToolbarClick(col);
    });
    connect(fpSpread1, &spread::SpreadGrid::textTipFetch, this, &FrmSPPrint_Preview::textTip);
    // Each page change rewrites the counter only; button states are set by ToolbarClick and
    // Activate.
    connect(fpSpreadPreview1, &printing::PreviewPane::pageChanged, this, [this] { UpdatePageCount(); });

    // Loading
    SetupToolbar();
    fpSpreadPreview1->setPageLayout(printing::MakeJobLayout());
    // Previous starts greyed; Next is greyed at load only when there is exactly one page.
    DisableButton(kPrevious, 4);
    SetPreviewZoom(g_iPrintZoomType);
    if (fpSpreadPreview1->pageCount() == 1)
        DisableButton(kNext, 8);
    UpdatePageCount();
    // The normal size gives the window something to restore to when it is un-maximized.
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
}

FrmSPPrint_Preview::~FrmSPPrint_Preview() = default;

QPixmap FrmSPPrint_Preview::image(int idx) const
{
    // Index 0 exists in the array but is refused like any index outside 1..10.
    return idx >= 1 && idx <= 10 ? m_images[static_cast<std::size_t>(idx)] : QPixmap();
}

void FrmSPPrint_Preview::SetupToolbar()
{
    spread::SpreadModel *m = fpSpread1->sheet();
    // Formatting runs with updates suspended and repaints once when they resume at the end.
    m->setUpdatesSuspended(true);
    m->setMaxRows(1);
    m->setMaxCols(17);
    m->setRowHeight(1, 15);
    for (int c = 1; c <= 17; c += 2)
        m->setColWidth(c, 0.3);
    m->setColWidth(kCounter, 15);
    // Every cell is locked first. The loop unlocks the button cells, so only they answer clicks
    // once protection is on.
    m->setLock(spread::All, spread::All, true);
    m->setBackColor(spread::All, spread::All, QColor(192, 192, 192));
    m->setForeColor(spread::All, spread::All, Qt::black);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(false);
    m->setFont(font);
    fpSpread1->setColHeadersShow(false);
    fpSpread1->setRowHeadersShow(false);
    fpSpread1->setScrollBars(0);
    fpSpread1->setFrameShape(QFrame::NoFrame);
    fpSpread1->setGridShowHoriz(false);
    fpSpread1->setGridShowVert(false);
    // Tips are filled by textTip through the textTipFetch signal.
    fpSpread1->setTextTip(1);
    fpSpread1->setTextTipAppearance(font, QColor(255, 255, 192), Qt::black);
    fpSpread1->setNoBeep(true);
    struct Button {
        int col;
        const char *text;
        short picture;
        spread::ButtonAlign align;
    } buttons[] = {
        {kNext, "Next", 7, spread::ButtonAlign::PictureAbove},
        {kPrevious, "Previous", 3, spread::ButtonAlign::PictureBelow},
        {kZoom, "Zoom", 1, spread::ButtonAlign::PictureBelow},
        {kPrint, "Print", 6, spread::ButtonAlign::PictureBelow},
        {kSetup, "Setup", 9, spread::ButtonAlign::PictureBelow},
        {kClose, "Close", 10, spread::ButtonAlign::PictureBelow},
    };
    for (const Button &b : buttons) {
        m->setCellType(b.col, 1, spread::CellType::Button);
        m->setTypeButtonText(b.col, 1, QString::fromLatin1(b.text));
        m->setTypeButtonPicture(b.col, 1, image(b.picture));
        m->setTypeButtonAlign(b.col, 1, b.align);
        m->setTypeButtonTextColor(b.col, 1, Qt::black);
        // An unlocked button cell is an enabled button.
        m->setLock(b.col, 1, false);
        // A button is as wide as its picture and caption need: none is cut.
        const QFontMetrics fm(font);
        QStyleOptionButton opt;
        opt.text = QString::fromLatin1(b.text);
        opt.fontMetrics = fm;
        opt.icon = QIcon(image(b.picture));
        opt.iconSize = image(b.picture).size();
        // The content is the caption's advance plus the icon and a 4-pixel gap. The style turns it
        // into a push-button size, 2 pixels are added, and the column only widens, never narrows.
        const QSize content(fm.horizontalAdvance(opt.text) + opt.iconSize.width() + 4,
                            std::max(fm.height(), opt.iconSize.height()));
        const int px = fpSpread1->style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, fpSpread1).width() + 2;
        m->setColWidth(b.col, std::max(m->colWidth(b.col), fpSpread1->pixelsToColWidth(px)));
    }
    // The counter is an edit cell, so textTip can show its text.
    m->setCellType(kCounter, 1, spread::CellType::Edit);
    m->setUpdatesSuspended(false);
}

void FrmSPPrint_Preview::DisableButton(int Col, short idx)
{
    spread::SpreadModel *m = fpSpread1->sheet();
    // Redraw is off while the cell changes, so the button repaints once in its new state.
    fpSpread1->setReDraw(false);
    m->setLock(Col, 1, true);
    m->setTypeButtonTextColor(Col, 1, QColor(128, 128, 128));
    // Protection is what makes the locked cell inert. EnableButton leaves it on.
    m->setProtect(true);
    m->setTypeButtonPicture(Col, 1, image(idx));
    fpSpread1->setReDraw(true);
}

void FrmSPPrint_Preview::EnableButton(int Col, short idx)
{
    spread::SpreadModel *m = fpSpread1->sheet();
    fpSpread1->setReDraw(false);
    m->setLock(Col, 1, false);
    m->setTypeButtonTextColor(Col, 1, Qt::black);
    // Protection stays on: the other cells are locked and the toolbar is
    // read-only; an unlocked button cell is what makes it active.
    m->setTypeButtonPicture(Col, 1, image(idx));
    fpSpread1->setReDraw(true);
}

void FrmSPPrint_Preview::UpdatePageCount()
{
    fpSpread1->sheet()->setText(kCounter, 1,
                                QStringLiteral("Page %1 of %2").arg(fpSpreadPreview1->currentPage()).arg(fpSpreadPreview1->pageCount()));
}

void FrmSPPrint_Preview::setButtonStates()
{
    // Next is greyed once the last page shown reaches the end. For example, with 5 pages and 2
    // shown, Next is greyed from page 4 (5 - 2 + 1).
    const int page = fpSpreadPreview1->currentPage();
    const int count = fpSpreadPreview1->pageCount();
    if (page > 1)
        EnableButton(kPrevious, 3);
    else
        DisableButton(kPrevious, 4);
    if (page >= count - fpSpreadPreview1->pagesShown() + 1)
        DisableButton(kNext, 8);
    else
        EnableButton(kNext, 7);
}

void FrmSPPrint_Preview::Activate()
{
    // The page setup or a print option may have changed the pages; the
    // printer splits merged cells at the breaks itself, so the caller's grid
    // is never touched.
    fpSpreadPreview1->setPageLayout(printing::MakeJobLayout());
    setButtonStates();
    UpdatePageCount();
}

void FrmSPPrint_Preview::ToolbarClick(int col)
{
    // Clicks on spacers or the counter are ignored.
    if (fpSpread1->sheet()->cellType(col, 1) != spread::CellType::Button)
        return;
    fpSpread1->setActiveCell(col, 1);
    printing::PreviewPane *pv = fpSpreadPreview1;
    const int count = pv->pageCount();
    switch (col) {
    case kNext:
        if (pv->currentPage() < count) {
            // Pages move by the number shown, so a two-up view goes from page 1 to page 3.
            pv->setCurrentPage(pv->currentPage() + pv->pagesShown());
            EnableButton(kNext, 7);
            EnableButton(kPrevious, 3);
        }
        // The end test runs even when no move happened, so Next is greyed at the end either way.
        if (pv->currentPage() >= count - pv->pagesShown() + 1)
            DisableButton(kNext, 8);
        break;
    case kPrevious:
        if (pv->currentPage() > 1) {
            pv->setCurrentPage(pv->currentPage() - pv->pagesShown());
            EnableButton(kPrevious, 3);
            EnableButton(kNext, 7);
        }
        if (pv->currentPage() == 1)
            DisableButton(kPrevious, 4);
        break;
    case kZoom:
        // The pane's own zoom toggle; the stored zoom type is not changed here.
        pv->toggleZoom();
        break;
    case kPrint: {
        FrmSPPrint_PrintDlg dlg(this);
        dlg.exec();
        // A successful print closes the preview from inside the dialog, so Activate runs only if
        // this window is still the instance and still shown.
        if (s_preview == this && isVisible())
            Activate();
        break;
    }
    case kSetup: {
        FrmSPPrint_PageSetup dlg(this);
        dlg.exec();
        // The setup may have changed margins, orientation or zoom, so the pages are rebuilt.
        Activate();
        break;
    }
    case kClose:
        close();
        break;
    default:
        break;
    }
}

void FrmSPPrint_Preview::textTip(spread::TextTipRequest *request)
{
    const spread::SpreadModel *m = fpSpread1->sheet();
    const spread::CellFormat f = m->cellFormat(request->col, request->row);
    // Greyed (locked) buttons show no tip; the counter shows its text when it has one.
    if (f.type == spread::CellType::Button && !f.locked) {
        request->show = true;
        request->text = f.buttonText;
    } else if (f.type == spread::CellType::Edit && !m->text(request->col, request->row).isEmpty()) {
        request->show = true;
        request->text = m->text(request->col, request->row);
    }
}

void FrmSPPrint_Preview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // This also fires when a dialog opened over the preview closes and the preview is active
    // again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void FrmSPPrint_Preview::placeControls()
{
    // The toolbar is its 15-unit row converted to pixels plus 2; the pane takes the rest, never a
    // negative height.
    const int h = fpSpread1->rowHeightToPixels(15) + 2;
    fpSpread1->setGeometry(0, 0, width(), h);
    fpSpreadPreview1->setGeometry(0, h, width(), std::max(0, height() - h));
}

void FrmSPPrint_Preview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The child widgets have no layout, so each resize places them again.
    placeControls();
}
