/*
 * Edits a print header or footer as a grid of lines, each with a left, a center and a right text
 * cell, and a font button beside each. Text moves between the target grid's print settings and the
 * on-screen grid through m_table. GetHeaderDetail parses stored text into the table and shows it.
 * SaveConfiguration reads the grid back into the table and builds text for whichever of header or
 * footer the Apply-to buttons choose. A right click toggles a page-number placeholder in the
 * active cell, and the most recently built dialog is reachable through instance() until it is
 * destroyed.
 */
#include "grid/print/frmspprint_headerfooter.h"

#include "grid/print/printjob.h"
#include "platform/messagebox.h"
#include "controls/spread/spreadgrid.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// QPointer turns null when the dialog is destroyed, so instance() does not hand out a dangling
// pointer.
QPointer<FrmSPPrint_HeaderFooter> s_headerFooter;

const QColor kGreyText(128, 128, 128);

// Columns 1, 3 and 5 hold the left, center and right texts; the button column right after each
// changes that text's font.
bool isTextColumn(int col) { return col == 1 || col == 3 || col == 5; }

} // namespace

FrmSPPrint_HeaderFooter *FrmSPPrint_HeaderFooter::instance()
{
    return s_headerFooter.data();
}

FrmSPPrint_HeaderFooter::FrmSPPrint_HeaderFooter(QWidget *parent) : QDialog(parent)
{
    // Each newly built dialog replaces the one that instance() returns.
    s_headerFooter = this;
    setObjectName(QStringLiteral("FrmSPPrint_HeaderFooter"));
    setWindowTitle(QStringLiteral("Change Header/Footer Attributes"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *main = new QVBoxLayout(this);
    for (const char *text : {"  To customize header or footer text:", "1. Choose to apply text to the Header or Footer",
                             "2. Enter your text below and press the OK button to save your changes"})
        main->addWidget(new QLabel(QString::fromLatin1(text), this));
    for (const char *text : {"- Text in the first column will be left justified, center column will be centered, and the right column will be right justified",
                             "- You can change the font characteristics by pressing the button next to the selected cell"}) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setWordWrap(true);
        main->addWidget(label);
    }

    auto *applyTo = new QGroupBox(QStringLiteral("Apply to"), this);
    auto *applyLayout = new QHBoxLayout(applyTo);
    Option3[0] = new QRadioButton(QStringLiteral("Header Text"), applyTo);
    Option3[1] = new QRadioButton(QStringLiteral("FooterText"), applyTo);
    // Header is the starting target; a bold font marks the chosen option, and applyToChoice keeps
    // it that way.
    Option3[0]->setChecked(true);
    QFont bold = Option3[0]->font();
    bold.setBold(true);
    Option3[0]->setFont(bold);
    applyLayout->addWidget(Option3[0]);
    applyLayout->addWidget(Option3[1]);
    for (int n = 0; n < 2; ++n)
        connect(Option3[n], &QRadioButton::clicked, this, [this, n] { applyToChoice(n); });

    Command3 = new QPushButton(QStringLiteral("Save Header Text"), this);
    // Save stays disabled until a cell enters edit mode 1, as the editMode handler below arranges.
    Command3->setEnabled(false);
    Command4 = new QPushButton(QStringLiteral("Reset Text"), this);
    Command5 = new QPushButton(QStringLiteral("기본값"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(applyTo);
    auto *side = new QVBoxLayout;
    side->addWidget(Command3);
    auto *warning = new QLabel(QStringLiteral("Press the Save button before changing the 'Apply to' to avoid losing your changes"), this);
    warning->setWordWrap(true);
    side->addWidget(warning);
    row->addLayout(side, 1);
    row->addWidget(Command4);
    row->addWidget(Command5);
    main->addLayout(row);

    fpSpread1 = new spread::SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    main->addWidget(fpSpread1, 1);
    main->addWidget(new QLabel(QStringLiteral("To Insert Page Numbers:"), this));
    main->addWidget(new QLabel(QStringLiteral("Right click the mouse to insert/remove page numbering to the highlighted cell"), this));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    main->addLayout(buttons);

    connect(Command3, &QPushButton::clicked, this, [this] {
        SaveConfiguration();
        Command3->setEnabled(false);
    });
    connect(Command4, &QPushButton::clicked, this, &FrmSPPrint_HeaderFooter::resetText);
    connect(Command1, &QPushButton::clicked, this, [this] {
        SaveConfiguration();
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(fpSpread1, &spread::SpreadGrid::editMode, this, [this](int, int, int mode, bool) {
        // Only mode 1 enables Save; other modes leave it as it is.
        if (mode == 1 && !Command3->isEnabled())
            Command3->setEnabled(true);
    });
    connect(fpSpread1, &spread::SpreadGrid::buttonClicked, this, [this](int col, int row, int) { fontButton(col, row); });
    connect(fpSpread1, &spread::SpreadGrid::mouseUp, this, [this](int button, int, int, int) {
        // Button value 2 is Qt's right button, which matches the on-screen instruction to
        // right-click.
        if (button == 2)
            TogglePageNumber();
    });

    // The grid must be shaped before GetHeaderDetail fills it; the header is loaded because Header
    // Text starts checked.
    InitSpread();
    GetHeaderDetail(g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings().header : QString());
    resize(760, 520);
}

FrmSPPrint_HeaderFooter::~FrmSPPrint_HeaderFooter() = default;

void FrmSPPrint_HeaderFooter::InitSpread()
{
    spread::SpreadModel *m = fpSpread1->sheet();
    m->setMaxRows(printing::kHfRows);
    m->setMaxCols(printing::kHfCols);
    // Column 0 holds the "Line n" labels, and row 0 holds the column captions set below.
    m->setColWidth(0, 5);
    m->setColHeadersAutoText(0);
    for (int c = 1; c <= printing::kHfCols; ++c) {
        if (isTextColumn(c)) {
            m->setColWidth(c, 20);
            m->setCellType(c, spread::All, spread::CellType::Edit);
        } else {
            m->setColWidth(c, 3);
            m->setCellType(c, spread::All, spread::CellType::Button);
            m->setTypeButtonText(c, spread::All, QStringLiteral("..."));
            m->setFontBold(c, spread::All, c == 2);
            m->setBackColor(c, spread::All, QColor(192, 192, 192));
        }
    }
    m->setText(1, 0, QStringLiteral("Left Justify"));
    m->setText(3, 0, QStringLiteral("Center"));
    m->setText(5, 0, QStringLiteral("Right Justify"));
    for (int r = 1; r <= printing::kHfRows; ++r)
        m->setText(0, r, QStringLiteral("Line ") + QString::number(r));
    // The cells are unprotected so every text cell can be typed in.
    m->setProtect(false);
    fpSpread1->setGridShowHoriz(false);
    fpSpread1->setGridShowVert(false);
    fpSpread1->setScrollBars(2);
    // Because editing stays on, SaveConfiguration and TogglePageNumber end edit mode before they
    // read or change a cell.
    fpSpread1->setEditModePermanent(true);
}

bool FrmSPPrint_HeaderFooter::editingHeader() const
{
    return Option3[0]->isChecked();
}

void FrmSPPrint_HeaderFooter::tableToGrid()
{
    spread::SpreadModel *m = fpSpread1->sheet();
    // Updates stay suspended while every cell changes, and resume only once the row heights are
    // fitted.
    m->setUpdatesSuspended(true);
    for (int r = 1; r <= printing::kHfRows; ++r)
        for (int c : {1, 3, 5}) {
            const printing::HfCell &cell = m_table.cell(c, r);
            // An empty name or a non-positive size in the table keeps the cell's present font name
            // or size; bold and the other flags are always written.
            if (!cell.font.name.isEmpty())
                m->setFontName(c, r, cell.font.name);
            if (cell.font.size > 0)
                m->setFontSize(c, r, cell.font.size);
            m->setFontBold(c, r, cell.font.bold);
            m->setFontItalic(c, r, cell.font.italic);
            m->setFontUnderline(c, r, cell.font.underline);
            m->setFontStrikeOut(c, r, cell.font.strikeOut);
            // Page-number cells become static grey text so the placeholder cannot be typed over;
            // TogglePageNumber gives them the same look.
            m->setCellType(c, r, cell.pageNumber ? spread::CellType::StaticText : spread::CellType::Edit);
            m->setForeColor(c, r, cell.pageNumber ? kGreyText : QColor(Qt::black));
            m->setText(c, r, cell.text);
        }
    for (int r = 1; r <= printing::kHfRows; ++r)
        fitRowHeight(r);
    m->setUpdatesSuspended(false);
}

void FrmSPPrint_HeaderFooter::fitRowHeight(int row)
{
    // A line is as high as its largest font, so a 16-point title is not cut.
    spread::SpreadModel *m = fpSpread1->sheet();
    double points = spread::SpreadModel::DefaultRowHeight;
    for (int c : {1, 3, 5})
        points = std::max(points, QFontMetricsF(m->cellFont(c, row)).height() * 72.0 / fpSpread1->logicalDpiY() + 2);
    // Rounded up so no line loses a fraction of a point.
    m->setRowHeight(row, std::ceil(points));
}

void FrmSPPrint_HeaderFooter::gridToTable()
{
    const spread::SpreadModel *m = fpSpread1->sheet();
    for (int r = 1; r <= printing::kHfRows; ++r)
        for (int c : {1, 3, 5}) {
            // The font the cell is shown with, as the grid reads it back.
            const QFont f = m->cellFont(c, r);
            // Every cell's font is copied, including the unchanged ones.
            m_table.setFont(c, r, {f.family(), f.pointSizeF(), f.bold(), f.italic(), f.underline(), f.strikeOut()});
            const QString text = m->text(c, r);
            // Only a static cell holding exactly the page-number text counts as a page number; the
            // same text typed into an edit cell stays plain text.
            if (m->cellType(c, r) == spread::CellType::StaticText && text == printing::kPageNumberText)
                m_table.setPageNumber(c, r, true);
            else
                m_table.setText(c, r, text);
        }
}

void FrmSPPrint_HeaderFooter::GetHeaderDetail(const QString &detailtext)
{
    using R = printing::HeaderFooterTable::ParseResult;
    // Fonts of cells the text does not reach stay as the table shows them.
    gridToTable();
    const R result = m_table.parse(detailtext);
    tableToGrid();
    // The grid is refilled before the error box, so it shows whatever the table holds after parse
    // even when an error is reported; other results show no message.
    if (result == R::FontNameError || result == R::FontSizeError) {
        platform::messageBoxes().show({QStringLiteral("GetHeaderDetail"),
                                       result == R::FontNameError ? QStringLiteral("Error parsing FONT NAME")
                                                                  : QStringLiteral("Error parsing FONT SIZE"),
                                       platform::MsgIcon::None, platform::MsgButtons::Ok, 1});
    }
}

QString FrmSPPrint_HeaderFooter::GetCellData(short Col, short Row)
{
    // Moves the cursor to the cell, then refreshes the whole table from the grid before it returns
    // that cell's code.
    fpSpread1->setActiveCell(Col, Row);
    gridToTable();
    return m_table.cellCode(Col, Row);
}

void FrmSPPrint_HeaderFooter::SaveConfiguration()
{
    // Ends editing and handles pending events so that the grid's cells are settled before they are
    // read.
    fpSpread1->setEditMode(false);
    QApplication::processEvents();
    gridToTable();
    const QString text = m_table.build();
    // Without a target grid, the built text is dropped.
    if (!g_oPrintSpread)
        return;
    spread::PrintSettings &ps = g_oPrintSpread->sheet()->printSettings();
    // The Apply-to choice decides which one is overwritten; the other keeps its stored text.
    if (editingHeader())
        ps.header = text;
    else
        ps.footer = text;
}

void FrmSPPrint_HeaderFooter::applyToChoice(int n)
{
    // n is 0 for the header and 1 for the footer, so 1 - n is the other option.
    QFont on = Option3[n]->font(), off = Option3[1 - n]->font();
    on.setBold(true);
    off.setBold(false);
    Option3[n]->setFont(on);
    Option3[1 - n]->setFont(off);
    const spread::PrintSettings ps = g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings() : spread::PrintSettings();
    // Switching reloads from the stored settings, so unsaved edits in the grid are lost, as the
    // on-screen warning says.
    GetHeaderDetail(n == 0 ? ps.header : ps.footer);
    Command3->setText(n == 0 ? QStringLiteral("Save Header Text") : QStringLiteral("Save Footer Text"));
}

void FrmSPPrint_HeaderFooter::resetText()
{
    const int answer = platform::messageBoxes().show(
        {QStringLiteral("Clear Text"), QStringLiteral("Are you sure you want to clear the text and formatting for the selected header?"),
         platform::MsgIcon::Question, platform::MsgButtons::YesNo, 1});
    // Anything but Yes leaves the text and the settings as they are.
    if (answer != platform::IdYes)
        return;
    if (g_oPrintSpread) {
        // The stored text is cleared at once, so Cancel does not bring it back.
        spread::PrintSettings &ps = g_oPrintSpread->sheet()->printSettings();
        (editingHeader() ? ps.header : ps.footer).clear();
    }
    // Shows the emptied text by the same path as loading.
    GetHeaderDetail(QString());
}

void FrmSPPrint_HeaderFooter::TogglePageNumber()
{
    const int col = fpSpread1->activeCol(), row = fpSpread1->activeRow();
    // Only text cells below the caption row can be toggled.
    if (!isTextColumn(col) || row < 1)
        return;
    fpSpread1->setEditMode(false);
    spread::SpreadModel *m = fpSpread1->sheet();
    const QString text = m->text(col, row);
    // A cell that already holds the placeholder goes back to an empty black edit cell.
    if (text == printing::kPageNumberText) {
        m->setCellType(col, row, spread::CellType::Edit);
        m->setForeColor(col, row, Qt::black);
        m->setText(col, row, QString());
        return;
    }
    // Only non-empty text needs confirming before it is overwritten.
    if (!text.isEmpty()) {
        const int answer = platform::messageBoxes().show(
            {QStringLiteral("Replace Existing Text"),
             QStringLiteral("Inserting page numbering in this cell will overwrite your exiting text.  Do you want to replace the existing text with page numbers?"),
             platform::MsgIcon::Question, platform::MsgButtons::YesNo, 1});
        if (answer != platform::IdYes)
            return;
    }
    m->setCellType(col, row, spread::CellType::StaticText);
    m->setForeColor(col, row, kGreyText);
    m->setText(col, row, printing::kPageNumberText);
}

void FrmSPPrint_HeaderFooter::SetCellFont(int col, int row, const QFont &font)
{
    spread::SpreadModel *m = fpSpread1->sheet();
    m->setFontName(col, row, font.family());
    // A font without a point size keeps the cell's present size.
    if (font.pointSizeF() > 0)
        m->setFontSize(col, row, font.pointSizeF());
    m->setFontBold(col, row, font.bold());
    m->setFontItalic(col, row, font.italic());
    m->setFontUnderline(col, row, font.underline());
    m->setFontStrikeOut(col, row, font.strikeOut());
    // The row is refitted so a larger font is not cut.
    fitRowHeight(row);
}

void FrmSPPrint_HeaderFooter::fontButton(int col, int row)
{
    // Only the button columns react, and each one changes the text cell to its left; for example,
    // the button in column 4 changes column 3's font.
    if (isTextColumn(col) || col < 2 || row < 1)
        return;
    const int textCol = col - 1;
    fpSpread1->setActiveCell(textCol, row);
    bool ok = false;
    // The dialog opens on the cell's present font, and Cancel leaves the cell unchanged.
    const QFont chosen = QFontDialog::getFont(&ok, fpSpread1->sheet()->cellFont(textCol, row), this);
    if (ok)
        SetCellFont(textCol, row, chosen);
}
