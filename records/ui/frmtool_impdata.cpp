/*
 * Runs the Excel import window. Picking a file opens the workbook and lists its sheets, and
 * choosing a sheet copies it into the grid, minus its header row. One column selector per import
 * field is then filled and auto-matched to the sheet's headers. A run copies the selectors, the
 * row range, the edit mode and the row count into the CustomerImport with syncImport, then calls
 * Run, which reports back through the log and progress callbacks. The file path and edit mode are
 * kept in settings under kImpSection. m_iWorkbook is -1 while no workbook is open.
 */
#include "records/ui/frmtool_impdata.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/ui/cmdialog.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "controls/spread/spreadgrid.h"
#include "grid/spreadhelpers.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kImpSection = QStringLiteral("DataImp");
const QString kImpForm = QStringLiteral("Form FrmTool_ImpData");

// Every label gets a fixed height of 20 pixels.
QLabel *impLabel(const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

// The hourglass for the length of a step.
class ImpHourglass {
public:
    // Setting the cursor in the constructor and restoring it in the destructor pairs each set with
    // one restore, even on an early return. Copying is deleted so a copy cannot restore the cursor
    // twice.
    ImpHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ImpHourglass() { QApplication::restoreOverrideCursor(); }
    ImpHourglass(const ImpHourglass &) = delete;
    ImpHourglass &operator=(const ImpHourglass &) = delete;
};

} // namespace

FrmTool_ImpData::FrmTool_ImpData(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmTool_ImpData"));
    setWindowTitle(QStringLiteral("자료 가져오기"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(twips::toPixels(15210), twips::toPixels(8820));
    // The left half holds the file, sheet and grid; the right half holds the run controls, the
    // field selectors and the log.
    const int half = width() / 2;

    auto *frame = new QGroupBox(QStringLiteral("엑셀 파일정보"), this);
    frame->setGeometry(4, 2, half - 6, height() - 6);
    impLabel(QStringLiteral("파일경로:"), frame, 8, 22, 62);
    m_txtPathExcel = new QLineEdit(frame);
    m_txtPathExcel->setObjectName(QStringLiteral("txtPathExcel"));
    m_txtPathExcel->setGeometry(72, 20, frame->width() - 116, 22);
    m_btnGetXLSFile = new QPushButton(QStringLiteral("..."), frame);
    m_btnGetXLSFile->setObjectName(QStringLiteral("btnGetXLSFile"));
    m_btnGetXLSFile->setAutoDefault(false);
    m_btnGetXLSFile->setGeometry(frame->width() - 40, 19, 32, 24);
    impLabel(QStringLiteral("작업시트명:"), frame, 8, 50, 70);
    m_cmbSheet = new QComboBox(frame);
    m_cmbSheet->setObjectName(QStringLiteral("cmbSheet"));
    m_cmbSheet->setGeometry(80, 48, 170, 22);
    impLabel(QStringLiteral("작업범위:"), frame, 8, 78, 62);
    m_txtStartRow = new QLineEdit(QStringLiteral("1"), frame);
    m_txtStartRow->setObjectName(QStringLiteral("txtStartRow"));
    m_txtStartRow->setAlignment(Qt::AlignRight);
    m_txtStartRow->setGeometry(72, 76, 60, 22);
    impLabel(QStringLiteral("행 ~"), frame, 136, 78, 30);
    m_txtEndRow = new QLineEdit(frame);
    m_txtEndRow->setObjectName(QStringLiteral("txtEndRow"));
    m_txtEndRow->setAlignment(Qt::AlignRight);
    m_txtEndRow->setGeometry(168, 76, 60, 22);
    impLabel(QStringLiteral("행"), frame, 232, 78, 20);
    impLabel(QStringLiteral("자료수:"), frame, 270, 78, 46);
    m_lblDataCnt = impLabel(QStringLiteral("0"), frame, 318, 78, 80);
    m_lblDataCnt->setObjectName(QStringLiteral("lblDataCnt"));
    const QStringList notes{
        QStringLiteral("- 원본 엑셀파일의 1행에 헤더정보가 반드시 있어야 합니다."),
        QStringLiteral("- 엑셀내에 사용하지 않는 빈 Sheet가 있을 경우 자동화 오류가 발생합니다."),
        QStringLiteral("- 아래자료는 엑셀의 사본으로서 원본 엑셀파일에 전혀 영향을 미치지 않으며 저장이 되지 않습니다."),
        QStringLiteral("- 가져오기가 성공한 경우 해당라인은 진하게 표시됩니다."),
    };
    // A note too long for the frame wraps; the next starts below it.
    int noteTop = 104;
    for (int i = 0; i < notes.size(); ++i) {
        QLabel *note = impLabel(notes[i], frame, 8, noteTop, frame->width() - 16);
        note->setObjectName(QStringLiteral("Label3"));
        note->setProperty(kCtlIndexProperty, i);
        note->setWordWrap(true);
        // A note is at least 18 pixels high, taller if it wraps; noteTop adds up the heights so
        // each note sits below the one before.
        const int height = std::max(18, note->heightForWidth(note->width()));
        note->resize(note->width(), height);
        noteTop += height;
    }
    m_spList = new spread::SpreadGrid(frame);
    m_spList->setObjectName(QStringLiteral("spList"));
    // The grid starts at 180 or just below the last note, whichever is lower.
    const int gridTop = std::max(180, noteTop + 4);
    m_spList->setGeometry(8, gridTop, frame->width() - 16, frame->height() - gridTop - 8);
    CommonSpreadDesign(m_spList, true, true, false, true, true);

    auto *pnlTop1 = new QFrame(this);
    pnlTop1->setObjectName(QStringLiteral("pnlTop1"));
    pnlTop1->setFrameShape(QFrame::StyledPanel);
    pnlTop1->setGeometry(half + 2, 4, width() - half - 6, 40);
    impLabel(QStringLiteral("*동일전화번호 발견시"), pnlTop1, 8, 10, 130)->setObjectName(QStringLiteral("Label4"));
    m_cmbEditMode = new QComboBox(pnlTop1);
    m_cmbEditMode->setObjectName(QStringLiteral("cmbEditMode"));
    m_cmbEditMode->addItems({QStringLiteral("건너뛰기"), QStringLiteral("덮어쓰기")});
    m_cmbEditMode->setGeometry(140, 8, 100, 24);
    m_btnImport = new QPushButton(QStringLiteral("가져오기    "), pnlTop1);
    m_btnImport->setObjectName(QStringLiteral("btnImport"));
    QFont bold = m_btnImport->font();
    bold.setBold(true);
    m_btnImport->setFont(bold);
    m_btnImport->setAutoDefault(false);
    m_btnImport->setGeometry(pnlTop1->width() - 200, 6, 96, 28);
    m_btnClose = new QPushButton(QStringLiteral("닫기 &C   "), pnlTop1);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setAutoDefault(false);
    m_btnClose->setGeometry(pnlTop1->width() - 100, 6, 92, 28);
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setGeometry(half + 2, 48, width() - half - 6, 16);
    // A range of 0 to 0 would show Qt's busy bar.
    m_progressBar1->setRange(0, 1);
    m_progressBar1->setValue(0);

    auto *fields = new QGroupBox(QStringLiteral("필드지정"), this);
    fields->setObjectName(QStringLiteral("FraFields"));
    fields->setProperty(kCtlIndexProperty, 0);
    fields->setGeometry(half + 2, 68, width() - half - 6, 230);
    const int colWidth = fields->width() / 2;
    for (int i = 0; i < kImportFieldCount; ++i) {
        // The first seven fields go in the left column and the rest in the right, 29 pixels apart;
        // field 9, for example, lands in the right column at y = 22 + 29 * 2 = 80.
        const int x = i < 7 ? 8 : colWidth + 8, y = 22 + 29 * (i < 7 ? i : i - 7);
        QLabel *label = impLabel(ImportFields()[i].label, fields, x, y + 2, 80);
        label->setObjectName(QStringLiteral("lblCol1"));
        label->setProperty(kCtlIndexProperty, i);
        auto *combo = new QComboBox(fields);
        combo->setObjectName(QStringLiteral("cmbColumn"));
        combo->setProperty(kCtlIndexProperty, i);
        combo->setGeometry(x + 82, y, colWidth - 100, 24);
        m_lblCol1 << label;
        m_cmbColumn << combo;
    }
    m_txtLog = new QPlainTextEdit(this);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setGeometry(half + 2, 302, width() - half - 6, height() - 306);

    m_import = std::make_unique<CustomerImport>(m_spList->sheet());
    m_import->logChanged = [this](const QString &log) {
        QString shown = log;
        // Removing the carriage returns leaves one line break for each "\r\n" pair. Moving the
        // cursor to the end scrolls the log to its newest line.
        m_txtLog->setPlainText(shown.remove(QLatin1Char('\r')));
        m_txtLog->moveCursor(QTextCursor::End);
    };
    m_import->progressChanged = [this](int maximum, int value) {
        // A maximum of 0 becomes 1 so the bar never shows its busy mode, and the value is capped
        // at that range: maximum 0 with value 5 gives range 0 to 1 and value 1.
        m_progressBar1->setRange(0, std::max(maximum, 1));
        m_progressBar1->setValue(std::min(value, std::max(maximum, 1)));
    };

    connect(m_btnGetXLSFile, &QPushButton::clicked, this, &FrmTool_ImpData::btnGetXLSFile_Click);
    connect(m_txtPathExcel, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Changes made while the window is hidden, as during construction, are not written to
        // settings.
        if (isVisible())
            platform::settings::set(g_sAppTitle, kImpSection, QStringLiteral("ExcelFilePath"), text);
    });
    connect(m_cmbEditMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (isVisible())
            platform::settings::set(g_sAppTitle, kImpSection, QStringLiteral("EditMode"), QString::number(index));
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so OpenExcelFile loads the
    // first sheet itself.
    connect(m_cmbSheet, &QComboBox::activated, this, [this](int index) { LoadExcelSheet(static_cast<short>(index)); });
    connect(m_btnImport, &QPushButton::clicked, this, &FrmTool_ImpData::btnImport_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
}

FrmTool_ImpData::~FrmTool_ImpData() = default;

void FrmTool_ImpData::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Form_Load runs on the first show only; later shows keep the loaded file.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void FrmTool_ImpData::Form_Load()
{
    ApplyFormStyle(this, true);
    // Marked closed before OpenExcelFile, which closes the workbook in m_iWorkbook when it is 0 or
    // more.
    m_iWorkbook = -1;
    m_cmbEditMode->setCurrentIndex(
        std::clamp(platform::settings::get(g_sAppTitle, kImpSection, QStringLiteral("EditMode"), QStringLiteral("0")).toInt(),
                   0, 1));
    // The wait cursor covers opening the saved file and lasts until Form_Load returns.
    ImpHourglass hourglass;
    const QString path = platform::settings::get(g_sAppTitle, kImpSection, QStringLiteral("ExcelFilePath"));
    m_txtPathExcel->setText(path);
    if (!path.isEmpty())
        OpenExcelFile(path);
}

QString FrmTool_ImpData::ShowOpenDialog(const QString &sCurPath, const QString &sFilter, const QString &sTitle)
{
    return CMDialogOpen(this, sTitle, sCurPath, sFilter);
}

void FrmTool_ImpData::btnGetXLSFile_Click()
{
    // Our own export writes .xlsx, so the chooser offers both kinds.
    const QString path = ShowOpenDialog(m_txtPathExcel->text(), QStringLiteral("ExcelFiles (*.xls;*.xlsx)|*.xls;*.xlsx"),
                                        QStringLiteral("엑셀파일 선택"));
    // An empty path means the chooser was cancelled, so the current file stays open.
    if (path.isEmpty())
        return;
    m_txtPathExcel->setText(path);
    OpenExcelFile(path);
}

void FrmTool_ImpData::OpenExcelFile(const QString &sPath)
{
    // A missing file is ignored and the open workbook is kept.
    if (!QFileInfo::exists(sPath))
        return;
    // The old workbook is closed before the new file's type is checked, so a rejected file leaves
    // no workbook open.
    if (m_iWorkbook >= 0)
        m_sheets.close(m_iWorkbook);
    m_iWorkbook = -1;
    switch (ExcelSheetImport::isExcelFile(sPath)) {
    case ExcelSheetImport::NotExcel:
        MsgInfo(QStringList{QStringLiteral("엑셀파일이 아니거나, 지원되지 않는 버전입니다."),
                            QStringLiteral("만약 엑셀파일이 맞다면, 엑셀에서 [다른이름으로 저장]을 통하여"),
                            QStringLiteral("[Microsoft Excel 3.0 워크시트] 이하 버전으로 만들어 주세요."),
                            QStringLiteral("4.0 이상은 지원되지 않습니다.")}
                    .join(QStringLiteral("\r\n")));
        return;
    case ExcelSheetImport::CannotOpen:
        MsgInfo(QStringLiteral("파일을 열수 없습니다. 열려있는 엑셀파일을 닫아 주세요."));
        return;
    default:
        break;
    }
    // The program's folder is read-only: the grid's log goes to the user's data folder.
    const QString log = QDir(platform::paths::userDataFolder()).filePath(QStringLiteral("ILOGFILE.TXT"));
    QStringList names;
    int count = 0;
    // On success this fills the sheet names and the count and sets m_iWorkbook to the opened
    // workbook.
    if (!m_sheets.getExcelSheetList(sPath, names, count, log, m_iWorkbook)) {
        MsgInfo(QStringLiteral("엑셀파일의 정보를 알수 없습니다."));
        return;
    }
    m_cmbSheet->clear();
    m_cmbSheet->addItems(names);
    m_cmbSheet->setCurrentIndex(0);
    LoadExcelSheet(0);
}

void FrmTool_ImpData::LoadExcelSheet(short iIndex)
{
    spread::SpreadModel *sheet = m_spList->sheet();
    // The count and rows are reset first, so a failed or missing load leaves an empty grid showing
    // 0.
    m_lblDataCnt->setText(QStringLiteral("0"));
    sheet->setMaxRows(0);
    if (m_iWorkbook < 0)
        return;
    // Redraw is off while the sheet is copied and its header row taken. It comes back on before
    // any message box, failure included.
    m_spList->setReDraw(false);
    const bool copied = m_sheets.importExcelSheet(m_iWorkbook, iIndex, *sheet);
    QList<int> numberHeaders;
    if (copied)
        numberHeaders = TakeSheetHeaderRow(*sheet);
    m_spList->setReDraw(true);
    if (!copied) {
        MsgInfo(QStringLiteral("엑셀파일 불러오기를 실패했습니다."));
        return;
    }
    for (int i = 0; i < numberHeaders.size(); ++i)
        MsgPlain(QStringLiteral("number"));
    // The count is the row total after the header row has been taken out.
    m_lblDataCnt->setText(FormatNum(sheet->maxRows(), 0, true, true));
    FillColumnCombos();
}

void FrmTool_ImpData::FillColumnCombos()
{
    const QStringList items = ImportColumnChoices(*m_spList->sheet());
    // Every field selector gets the same list and starts on its first item; AutoMatchColumns then
    // moves the ones it can match.
    for (QComboBox *combo : m_cmbColumn) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(0);
    }
    AutoMatchColumns();
}

void FrmTool_ImpData::AutoMatchColumns()
{
    for (int i = 0; i < kImportFieldCount; ++i) {
        QStringList items;
        for (int p = 0; p < m_cmbColumn[i]->count(); ++p)
            items << m_cmbColumn[i]->itemText(p);
        // A result of 0 or less leaves the selector on its first item.
        const int pos = AutoMatchPosition(m_lblCol1[i]->text(), items);
        if (pos > 0)
            m_cmbColumn[i]->setCurrentIndex(pos);
    }
}

void FrmTool_ImpData::syncImport()
{
    for (int i = 0; i < kImportFieldCount; ++i)
        m_import->columns[i] = std::max(0, m_cmbColumn[i]->currentIndex());
    m_import->startRowText = m_txtStartRow->text();
    m_import->endRowText = m_txtEndRow->text();
    // Index 1 overwrites and index 0 skips.
    m_import->overwrite = m_cmbEditMode->currentIndex() > 0;
    // Run gets the grid's current row count.
    m_import->dataRows = m_spList->sheet()->maxRows();
}

void FrmTool_ImpData::btnImport_Click()
{
    syncImport();
    // The run takes no other input until it has ended.
    setEnabled(false);
    const CustomerImport::Outcome outcome = [&] {
        // The hourglass lives only inside the lambda, so the cursor is restored before the window
        // is enabled again.
        ImpHourglass hourglass;
        return m_import->Run();
    }();
    setEnabled(true);
    if (outcome == CustomerImport::Outcome::NameNotAssigned)
        SetFocusEx(m_cmbColumn[kImportNameField], false);
}

void FrmTool_ImpData::ImportExl_Product(bool bCheckOnly)
{
    // Syncing first means the product check works from the selectors as they are now.
    syncImport();
    m_import->ImportExl_Product(bCheckOnly);
}

void FrmTool_ImpData::CheckFieldLength(QString &sValue, short iMaxBytes, const QString &sName, int lRow)
{
    // The value is passed by reference, so the import can change it.
    m_import->CheckFieldLength(sValue, iMaxBytes, sName, lRow);
}

void FrmTool_ImpData::AddLog(const QString &sText)
{
    m_import->AddLog(sText);
}
