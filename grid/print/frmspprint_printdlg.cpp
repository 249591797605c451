/*
 * Builds the print dialog: four range buttons, two page-number boxes and nine option check boxes.
 * Each option click is stored and applied to the job grid at once. The print button's PrintSpread
 * writes the chosen range into the grid's print settings and prints with the preview's current
 * page. Only a successful print hides this dialog, closes the preview and accepts. Other buttons
 * open the platform printer dialog on the job printer and the page setup.
 */
#include "grid/print/frmspprint_printdlg.h"

#include "grid/print/frmspprint_pagesetup.h"
#include "grid/print/frmspprint_preview.h"
#include "grid/print/previewpane.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"
#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QPointer<FrmSPPrint_PrintDlg> s_printDlg;

// The caption order is the option number n used for ReadPrintOption, PrintOptionKey,
// ApplyPrintOption and Check1.
const char *const kOptionCaptions[9] = {"열 헤더", "행 헤더", "그리드 라인", "테두리", "데이터셀만",
                                        "색상",    "그림자",  "페이지 맞춤", "꼬릿말"};

bool isNumberText(const QString &s)
{
    // The whole trimmed text must parse; empty text fails.
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok;
}

// A page box as a 16-bit page number; larger numbers stop at the limit.
int pageNumber(const QLineEdit *box)
{
    // Text that does not parse reads as 0, and fractions are cut off. For example, "40000" becomes
    // 32767, "-3" becomes 0 and "2.7" becomes 2.
    const double v = box->text().trimmed().toDouble();
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<short>::max())));
}

} // namespace

FrmSPPrint_PrintDlg *FrmSPPrint_PrintDlg::instance()
{
    return s_printDlg.data();
}

FrmSPPrint_PrintDlg::FrmSPPrint_PrintDlg(QWidget *parent) : QDialog(parent)
{
    s_printDlg = this;
    setObjectName(QStringLiteral("FrmSPPrint_PrintDlg"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *range = new QGroupBox(QStringLiteral("인쇄 범위"), this);
    auto *rangeLayout = new QGridLayout(range);
    const char *const rangeCaptions[4] = {"전체", "선택된 셀들", "현재 페이지", "Pages"};
    for (int n = 0; n < 4; ++n) {
        Option1[n] = new QRadioButton(QString::fromUtf8(rangeCaptions[n]), range);
        // Each range button reports its own index, 0..3, to rangeClicked.
        connect(Option1[n], &QRadioButton::clicked, this, [this, n] { rangeClicked(n); });
    }
    rangeLayout->addWidget(Option1[0], 0, 0, 1, 4);
    rangeLayout->addWidget(Option1[1], 1, 0, 1, 4);
    rangeLayout->addWidget(Option1[2], 2, 0, 1, 4);
    rangeLayout->addWidget(Option1[3], 3, 0);
    for (int n = 0; n < 2; ++n) {
        Text1[n] = new QLineEdit(QStringLiteral("1"), range);
        Text1[n]->setAlignment(Qt::AlignRight);
        // The boxes start at "1" and stay disabled until Pages is chosen.
        Text1[n]->setEnabled(false);
        Text1[n]->setMaximumWidth(50);
        Text1[n]->installEventFilter(this);
    }
    rangeLayout->addWidget(Text1[0], 3, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("to"), range), 3, 2);
    rangeLayout->addWidget(Text1[1], 3, 3);
    Option1[0]->setChecked(true);

    auto *options = new QGroupBox(QStringLiteral("인쇄 옵션"), this);
    auto *optionLayout = new QGridLayout(options);
    for (int n = 0; n < 9; ++n) {
        Check1[n] = new QCheckBox(QString::fromUtf8(kOptionCaptions[n]), options);
        // Loading sets the values without storing them; only clicks store.
        Check1[n]->setChecked(ReadPrintOption(n) != 0);
        connect(Check1[n], &QCheckBox::clicked, this, [this, n](bool on) { optionClicked(n, on); });
        // Options go two per row (n / 2, n % 2), so the nine take five rows.
        optionLayout->addWidget(Check1[n], n / 2, n % 2);
    }
    // The data-only option is hidden, but its stored value is still loaded into the box.
    Check1[PrintOptDataMax]->setVisible(false);
    QFont bold(QStringLiteral("굴림"), 9);
    bold.setBold(true);
    Check1[PrintOptFitToPage]->setFont(bold);
    // With scaling off, fit to page shows unchecked and cannot be clicked. The stored value stays
    // as it was, since only clicks store.
    if (g_iPrintScaling == 0) {
        Check1[PrintOptFitToPage]->setChecked(false);
        Check1[PrintOptFitToPage]->setEnabled(false);
    }

    Command2 = new QPushButton(QStringLiteral("인쇄"), this);
    Command2->setFont(bold);
    Command2->setDefault(true);
    Command4 = new QPushButton(QStringLiteral("프린터 설정"), this);
    Command1 = new QPushButton(QStringLiteral("세부설정"), this);
    Command3 = new QPushButton(QStringLiteral("닫기"), this);
    connect(Command2, &QPushButton::clicked, this, &FrmSPPrint_PrintDlg::PrintClicked);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, [this] {
        FrmSPPrint_PageSetup setup(this);
        setup.exec();
    });
    connect(Command4, &QPushButton::clicked, this, [this] {
        // The printer dialog edits the shared job printer in place.
        QPrintDialog dialog(&printing::JobPrinter(), this);
        dialog.exec();
    });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Command2, Command4, Command1, Command3})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(range);
    left->addWidget(options);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(buttons);
    // The dialog's size is fixed at its layout's size hint.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

FrmSPPrint_PrintDlg::~FrmSPPrint_PrintDlg() = default;

void FrmSPPrint_PrintDlg::optionClicked(int n, bool on)
{
    // The value is stored as "1" or "0", then applied to the grid so the preview shows it on its
    // next Activate.
    WritePrintSetting(PrintOptionKey(n), on ? QStringLiteral("1") : QStringLiteral("0"));
    if (g_oPrintSpread)
        ApplyPrintOption(g_oPrintSpread->sheet(), n, on);
}

void FrmSPPrint_PrintDlg::rangeClicked(int n)
{
    // Only the Pages button (index 3) enables the boxes.
    const bool pages = n == 3;
    Text1[0]->setEnabled(pages);
    Text1[1]->setEnabled(pages);
    if (pages)
        Text1[0]->setFocus();
}

bool FrmSPPrint_PrintDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && (watched == Text1[0] || watched == Text1[1])) {
        auto *box = static_cast<QLineEdit *>(watched);
        // Checked after every key release, so any non-number, even an emptied box, becomes "1" at
        // once.
        if (!isNumberText(box->text()))
            box->setText(QStringLiteral("1"));
    }
    return QDialog::eventFilter(watched, event);
}

bool FrmSPPrint_PrintDlg::PrintSpread()
{
    // With no job grid, nothing prints and no message is shown.
    if (!g_oPrintSpread)
        return false;
    spread::PrintSettings &ps = g_oPrintSpread->sheet()->printSettings();
    // printType follows the button order: 0 all, 1 selection, 2 current page, 3 page range.
    if (Option1[0]->isChecked()) {
        ps.printType = 0;
    } else if (Option1[1]->isChecked()) {
        spread::CellBlock block = g_oPrintSpread->selectedBlock();
        if (block.isEmpty()) {
            // Nothing selected: the active cell is the block.
            block = {g_oPrintSpread->activeCol(), g_oPrintSpread->activeRow(), g_oPrintSpread->activeCol(),
                     g_oPrintSpread->activeRow()};
        }
        ps.range = block;
        ps.printType = 1;
    } else if (Option1[2]->isChecked()) {
        ps.printType = 2;
    } else {
        // The page boxes are read only for the Pages choice.
        ps.pageStart = pageNumber(Text1[0]);
        ps.pageEnd = pageNumber(Text1[1]);
        ps.printType = 3;
    }
    // The current page is the one the preview shows.
    int current = 1;
    // Without a preview, page 1 counts as the current page.
    if (FrmSPPrint_Preview *preview = FrmSPPrint_Preview::instance())
        current = preview->fpSpreadPreview1->currentPage();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const printing::PrintOutcome outcome = printing::PrintJobGrid(current);
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case printing::PrintOutcome::Printed:
        return true;
    case printing::PrintOutcome::NothingToPrint:
        MsgWarning(QStringLiteral("인쇄할 페이지가 없습니다."));
        return false;
    case printing::PrintOutcome::Failed:
        MsgWarning(QStringLiteral("인쇄하지 못했습니다."));
        return false;
    case printing::PrintOutcome::Cancelled:
        return false;
    }
    // Reached only for an outcome value outside the four cases.
    return false;
}

void FrmSPPrint_PrintDlg::PrintClicked()
{
    // A print that did not happen leaves the dialog and the preview open.
    if (!PrintSpread())
        return;
    // Closing the preview ends its exec, and ToolbarClick then finds the preview hidden and skips
    // Activate.
    hide();
    if (FrmSPPrint_Preview *preview = FrmSPPrint_Preview::instance())
        preview->close();
    accept();
}
