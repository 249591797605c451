#pragma once

// The key sweep: every window that handles keys, in the program's main
// window over the demo data, driven as a person drives it. A row puts the
// focus where a person would be, presses the key on that control, meets
// the windows it opens for real (the desktop's message boxes, the record
// dialogs, pickers, preview, input and file choosers, each with the key's
// release delivered while it is open), closes them as a person would, and
// says which windows opened, exactly, and what the action did, once.
#include "callerid/install.h"
#include "common/appstate.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formregistry.h"
#include "common/ui/workprogress.h"
#include "controls/spread/spreadgrid.h"
#include "database/modmysqlfunc.h"
#include "grid/chart/graphchart.h"
#include "grid/inputbox.h"
#include "grid/install.h"
#include "grid/print/cfppreview.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"
#include "organisation/install.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/desktopopener.h"
#include "platform/processlauncher.h"
#include "platform/userpaths.h"
#include "records/install.h"
#include "sales/install.h"
#include "shell/loginuser.h"
#include "grid/print/frmspprint_preview.h"
#include "shell/searchorregister.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/recorddialogbase.h"
#include "shell/ui/recordlistbase.h"
#include "support/keyrows.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/qtprint.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "zipcode/install.h"
#include "zipcode/zipfile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace keysweep {

// The questions and notices the rows meet.
inline const QString kDeleteQuestion = q("box: 선택된 자료를 정말로 삭제 하시겠습니까?");
inline const QString kExcelQuestion = q("box: 엑셀로 자료를 내보내기 하시겠습니까?");
inline const QString kPreview = q("FrmSPPrint_Preview: 스프레드 인쇄 미리보기");
inline const QString kPrintDialog = q("FrmSPPrint_PrintDlg: Print");
inline const QString kNothingFound = q("검색된 결과가 없습니다.");
inline const QString kDeletedNote = q("자료를 삭제하였습니다.");

// The buttons of the preview's tool row, by their column.
constexpr int kPreviewPrint = 7;
constexpr int kPreviewSetup = 9;

// A click on a button of the preview's tool row.
inline modal::Step previewTool(int column)
{
    return modal::run([column](QWidget *w) {
        auto *preview = qobject_cast<FrmSPPrint_Preview *>(w);
        ASSERT_NE(preview, nullptr);
        spread::SpreadGrid *tools = preview->fpSpread1;
        const QRect cell = tools->visualRect(tools->sheet()->index(0, column));
        QTest::mouseClick(tools->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    });
}

// The file stands for the printer (none is installed here).
inline modal::Step printToFile(const QString &pdf)
{
    return modal::run([pdf](QWidget *) {
        printing::JobPrinter().setOutputFormat(QPrinter::PdfFormat);
        printing::JobPrinter().setOutputFileName(pdf);
    });
}

// The print job as a person runs it from the preview: the Print button of
// its tool row, then "인쇄" in the print dialog.
inline Visit printFromPreview(const QString &pdf)
{
    return {printToFile(pdf), previewTool(kPreviewPrint)};
}
inline Visit printNow()
{
    return answer("인쇄");
}

// A list's entry chosen (by a click into the list, then the keyboard's
// choice, which a test cannot make on a closed drop-down).
inline modal::Step choose(const char *name, int index)
{
    return modal::run([name, index](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(combo, nullptr) << name;
        ASSERT_GT(combo->count(), index) << name;
        combo->setFocus(Qt::MouseFocusReason);
        combo->setCurrentIndex(index);
    });
}


// A list's entry chosen by the record code it carries.
inline modal::Step chooseCode(const char *name, int code)
{
    return modal::run([name, code](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(combo, nullptr) << name;
        const int index = combo->findData(code);
        ASSERT_GE(index, 0) << name << " has no entry of code " << code;
        combo->setFocus(Qt::MouseFocusReason);
        combo->setCurrentIndex(index);
    });
}

class KeySweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        // The program's day is the day the demo data were dated by.
        const QDate today = QDate::fromString(QString::fromLatin1(db.value("SELECT CURDATE()")), Qt::ISODate);
        ASSERT_TRUE(today.isValid());
        m_clock = std::make_unique<platform::clock::ScopedFixedClock>(QDateTime(today, QTime(12, 0, 0)));
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        m_previousData = platform::paths::userDataFolder();
        m_previousDocuments = platform::paths::documentsFolder();
        platform::paths::setUserDataFolder(m_data.filePath("data"));
        platform::paths::setDocumentsFolder(m_data.filePath("documents"));
        QDir().mkpath(m_data.filePath("data/dbs"));
        const QString zipFile = TestDatabase::fixturesDir() + QStringLiteral("/dbPost.mdb");
        m_haveZipFile = QFileInfo::exists(zipFile) && QFile::copy(zipFile, m_data.filePath("data/dbs/dbPost.mdb"));
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                           false, TestDatabase::port()));
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        grid::install();
        CreateSpreadPreview(g_sAppTitle);
        zipcode::install();
        records::install();
        organisation::install();
        sales::install();
        callerid::install();
        SetInputBoxAnswerer({});
        // Each print job to a file of its own: the rows count the jobs.
        m_previousJobSetup = printing::setJobPrinterSetup([this](QPrinter &printer) { toNextPrintout(printer); });
        m_previousChartSetup = GraphChart::setPrinterSetup([this](QPrinter &printer) { toNextPrintout(printer); });
        login("ADMIN");
        main = new frmMain;
        main->resize(1280, 960);
        main->show();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.data(); }, kWaitMs));
    }

    void TearDown() override
    {
        closeWorkWindows();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseSpreadPreview();
        printing::setJobPrinterSetup(std::move(m_previousJobSetup));
        GraphChart::setPrinterSetup(std::move(m_previousChartSetup));
        DBClose();
        ResetPopupNoteState();
        if (!m_previousData.isNull()) {
            platform::paths::setUserDataFolder(m_previousData);
            platform::paths::setDocumentsFolder(m_previousDocuments);
        }
    }

    // The user's state as a login leaves it.
    static void login(const char *loginId)
    {
        ClearLoginUserState();
        g_sLoginID = QString::fromLatin1(loginId);
        GetLoginUserInfo(g_sLoginID);
    }

    // A work window opened as the main window's commands open it.
    QWidget *open(const char *kind)
    {
        const QString name = QString::fromLatin1(kind);
        EXPECT_TRUE(FormFocus(name)) << kind;
        QWidget *w = FormRegistry::instance().loaded(name);
        EXPECT_NE(w, nullptr) << kind;
        if (w) {
            EXPECT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, kWaitMs));
        }
        return w;
    }

    // Every work window closed, the main window left.
    void closeWorkWindows()
    {
        for (QWidget *w : FormRegistry::instance().loadedForms()) {
            if (w != main.data())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the rows in order, each on the window as the row before left it.
    void runRows(const std::vector<KeyRow> &rows)
    {
        runKeyRows(rows, [this] {
            launcher->started.clear();
            opener->files.clear();
        });
    }

    // The floating notices shown since the row began.
    QStringList notices() { return startedNoticeTexts(*launcher); }

    QString printFile() const { return m_data.filePath("printed.pdf"); }
    // The print jobs since the last call, each checked to have written its
    // file; the files go, so the next count starts afresh.
    int takePrintout()
    {
        for (int n = 1; n <= m_printJobs; ++n) {
            QFile f(m_data.filePath(QStringLiteral("printed-%1.pdf").arg(n)));
            EXPECT_TRUE(f.exists() && f.size() > 0) << "print job " << n << " wrote nothing";
            f.remove();
        }
        return std::exchange(m_printJobs, 0);
    }

    int count(const QByteArray &sql) { return db.value(sql).toInt(); }
    void exec(const QByteArray &sql) { ASSERT_TRUE(db.exec(sql)) << sql.constData(); }
    static QByteArray k(const char *utf8) { return platform::cp949::encode(QString::fromUtf8(utf8)); }
    QString today() const { return platform::clock::now().date().toString(Qt::ISODate); }

    // A control of the window by its name (and index in a set).
    template <typename T = QWidget>
    static T *child(QWidget *w, const char *name, int index = -1)
    {
        for (T *c : w->findChildren<T *>(QString::fromLatin1(name))) {
            if (index < 0 || c->property(kCtlIndexProperty).toInt() == index)
                return c;
        }
        ADD_FAILURE() << "no " << name << " " << index << " in " << w->objectName().toStdString();
        return nullptr;
    }
    static spread::SpreadGrid *grid(QWidget *w, const char *name = "spList")
    {
        return child<spread::SpreadGrid>(w, name);
    }
    // The row of the grid whose column holds the text.
    static int rowOf(spread::SpreadGrid *g, int col, const QString &text)
    {
        for (int r = 1; r <= g->sheet()->maxRows(); ++r)
            if (g->sheet()->text(col, r) == text)
                return r;
        return 0;
    }
    // A click with the mouse on a button of the window, by its caption.
    static void clickButton(QWidget *w, const QString &caption)
    {
        modal::click(caption)(w);
    }


    // F7 from the control: the preview, printed from it, gone.
    KeyRow printedRow(std::string name, std::function<QWidget *()> at, std::function<void()> arrange = {})
    {
        return {.name = std::move(name),
                .at = std::move(at),
                .key = Qt::Key_F7,
                .visits = {printFromPreview(printFile()), printNow()},
                .opened = {kPreview, kPrintDialog},
                .arrange = std::move(arrange),
                .check =
                    [this] {
                        EXPECT_EQ(takePrintout(), 1);
                        EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr);
                    }};
    }

    // F8 from the control, or click() with the focus there: asked once,
    // answered Yes, exported once; a list this short shows no progress
    // window.
    KeyRow exportedRow(std::string name, std::function<QWidget *()> at, std::function<void()> click = {},
                       std::function<void()> arrange = {})
    {
        return {.name = std::move(name),
                .at = std::move(at),
                .key = click ? 0 : int(Qt::Key_F8),
                .act = std::move(click),
                .visits = {yes()},
                .opened = {kExcelQuestion},
                .arrange = std::move(arrange),
                .check = [this] { EXPECT_EQ(opener->files.size(), 1); }};
    }

    // The keys of a record list (customers, products, branches, stores,
    // users), each from where a person presses it.
    struct ListKeys {
        const char *kind;             // "fBCust_Admin"
        QString dialog;               // "fBCust_Save: 고객관리 등록"
        QByteArray table;             // "t_customer"
        QByteArray insertDeletable;   // a record nothing refers to
        Visit fillNew;                // fills a new record so that it saves
        QByteArray savedWhere;        // finds the record fillNew saves
    };

    std::vector<KeyRow> recordListRows(const ListKeys &of)
    {
        auto list = std::make_shared<RecordListBase *>(nullptr);
        auto deletable = std::make_shared<int>(0);
        auto records = std::make_shared<int>(0);
        const auto w = [list] { return *list; };
        const auto listAll = [w] {
            w()->htField()->clear();
            QTest::mouseClick(w()->btnQuery(), Qt::LeftButton);
        };
        // A record nothing refers to, chosen in the list; made afresh when
        // the run before deleted it.
        const auto chooseDeletable = [this, of, w, listAll, deletable, records] {
            if (*deletable == 0
                || count("SELECT COUNT(*) FROM " + of.table + " WHERE code = " + QByteArray::number(*deletable)) == 0) {
                exec(of.insertDeletable);
                *deletable = count("SELECT MAX(code) FROM " + of.table);
            }
            *records = count("SELECT COUNT(*) FROM " + of.table);
            listAll();
            for (int r = 1; r <= w()->spList()->sheet()->maxRows(); ++r)
                if (w()->GetSelCode(r) == *deletable)
                    w()->spList()->setActiveCell(1, r);
            ASSERT_EQ(w()->GetSelCode(), *deletable) << "the record to delete is not listed";
        };
        const QByteArray table = of.table;
        return {
            {.name = "F5 in the search field, nothing found: told once",
             .at = [w] { return w()->htField(); },
             .key = Qt::Key_F5,
             .arrange =
                 [this, of, list] {
                     *list = qobject_cast<RecordListBase *>(open(of.kind));
                     ASSERT_NE(*list, nullptr);
                     (*list)->htField()->setText(QStringLiteral("zzzz"));
                 },
             .check = [this] { EXPECT_EQ(notices(), QStringList{kNothingFound}); }},
            {.name = "F2 in the grid, a new record saved, the dialog closed: no dialog again",
             .at = [w] { return w()->spList(); },
             .key = Qt::Key_F2,
             .visits = {[&of] {
                 Visit v = of.fillNew;
                 v.push_back(modal::click(q("저장 F2")));
                 v.push_back(modal::click(q("닫기 &C")));
                 return v;
             }()},
             .opened = {of.dialog + q(" - 『신규등록』")},
             .arrange = listAll,
             .check =
                 [this, of, w] {
                     EXPECT_EQ(count("SELECT COUNT(*) FROM " + of.table + " WHERE " + of.savedWhere), 1);
                     EXPECT_FALSE(w()->dialog()->isVisible());
                 }},
            {.name = "Enter on a row of the grid: its record, closed with Esc",
             .at = [w] { return w()->spList(); },
             .key = Qt::Key_Return,
             .visits = {esc()},
             .opened = {of.dialog + q(" - 『수정』")},
             .arrange = [w] { w()->spList()->setActiveCell(1, 1); },
             .check = [w] { EXPECT_FALSE(w()->dialog()->isVisible()); }},
            {.name = "F4 in the search field answered No: nothing deleted",
             .at = [w] { return w()->htField(); },
             .key = Qt::Key_F4,
             .visits = {no()},
             .opened = {kDeleteQuestion},
             .arrange = chooseDeletable,
             .check =
                 [this, table, records] { EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), *records); }},
            {.name = "F4 in the grid answered Yes: exactly the chosen record goes",
             .at = [w] { return w()->spList(); },
             .key = Qt::Key_F4,
             .visits = {yes()},
             .opened = {kDeleteQuestion},
             .arrange = chooseDeletable,
             .check =
                 [this, table, records, deletable, w] {
                     EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), *records - 1);
                     EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE code = " + QByteArray::number(*deletable)),
                               0);
                     for (int r = 1; r <= w()->spList()->sheet()->maxRows(); ++r)
                         EXPECT_NE(w()->GetSelCode(r), *deletable);
                     EXPECT_EQ(notices(), QStringList{kDeletedNote});
                 }},
            printedRow("F7 in the grid: the preview, printed, gone", [w] { return w()->spList(); }),
            exportedRow("F8 in the grid: asked once, exported once", [w] { return w()->spList(); }),
            {.name = "the Excel button clicked from the search field: asked once",
             .at = [w] { return w()->htField(); },
             .act = [w] { QTest::mouseClick(w()->btnExcel(), Qt::LeftButton); },
             .visits = {no()},
             .opened = {kExcelQuestion},
             .check = [this] { EXPECT_TRUE(opener->files.isEmpty()); }},
        };
    }

    // The keys of a picker, opened by the search that every window uses.
    std::vector<KeyRow> pickerRows(int kind, const QString &picker, const QString &dialog)
    {
        const auto search = [kind] {
            int code = 0;
            bool found = false;
            SearchOrRegister(kind, QString(), code, found);
        };
        return {
            {.name = "picker: F5 in the search box, nothing found: told once",
             .act = search,
             .visits = {{typeInto("txtinput", QStringLiteral("zzzz")), pressOn("txtinput", Qt::Key_F5),
                         modal::key(Qt::Key_Escape)}},
             .opened = {picker},
             .check = [this] { EXPECT_EQ(notices(), QStringList{kNothingFound}); }},
            {.name = "picker: F2 in the grid, the record dialog closed with Esc: once",
             .act = search,
             .visits = {{pressOn("spList", Qt::Key_F2), modal::key(Qt::Key_Escape)},
                        {modal::releaseKey(Qt::Key_F2), modal::key(Qt::Key_Escape)}},
             .opened = {picker, dialog + q(" - 『신규등록』")}},
            {.name = "picker: Enter in the grid picks the row",
             .act = search,
             .visits = {{pressOn("spList", Qt::Key_Return)}},
             .opened = {picker},
             .check = [] {
                 EXPECT_FALSE(g_sSelName.isEmpty());
                 EXPECT_GT(g_iSelCode, 1);
             }},
        };
    }

    // The keys of a record dialog, opened with a click on the list's add
    // button; the person is in the field named.
    struct DialogKeys {
        const char *listKind;       // "fBCust_Admin"
        QString dialog;             // "fBCust_Save: 고객관리 등록"
        const char *field;          // where the person types: "htField_2"
        QString requiredBox;        // "box: [성명]은(는) 필수 입력 사항입니다."
        Visit fillNew;
        QByteArray table;
        QByteArray savedWhere;
    };

    std::vector<KeyRow> recordDialogRows(const DialogKeys &of)
    {
        auto list = std::make_shared<RecordListBase *>(nullptr);
        const auto add = [list] { QTest::mouseClick((*list)->btnRecAdd(), Qt::LeftButton); };
        const QByteArray saved = "SELECT COUNT(*) FROM " + of.table + " WHERE " + of.savedWhere;
        Visit fillAndSave = of.fillNew;
        fillAndSave.push_back(pressOn(of.field, Qt::Key_F2));
        fillAndSave.push_back(modal::key(Qt::Key_Escape));
        return {
            {.name = "dialog: F2 with a required field empty: one box, the dialog stays",
             .act = add,
             .visits = {{pressOn(of.field, Qt::Key_F2),
                         modal::run([](QWidget *w) { EXPECT_TRUE(w->isVisible()); }), modal::key(Qt::Key_Escape)},
                        {modal::releaseKey(Qt::Key_F2), modal::click(q("확인"))}},
             .opened = {of.dialog + q(" - 『신규등록』"), of.requiredBox},
             .arrange =
                 [this, of, list] {
                     *list = qobject_cast<RecordListBase *>(open(of.listKind));
                     ASSERT_NE(*list, nullptr);
                 }},
            {.name = "dialog: F2 with the record filled: saved once",
             .act = add,
             .visits = {fillAndSave},
             .opened = {of.dialog + q(" - 『신규등록』")},
             .check = [this, saved] { EXPECT_EQ(count(saved), 1); }},
            {.name = "dialog: Esc closes it, nothing asked, nothing saved",
             .act = add,
             .visits = {[&of] {
                 Visit v = of.fillNew;
                 v.push_back(pressOn(of.field, Qt::Key_Escape));
                 return v;
             }()},
             .opened = {of.dialog + q(" - 『신규등록』")},
             .check = [this, saved, list] {
                 EXPECT_EQ(count(saved), 1);
                 EXPECT_FALSE((*list)->dialog()->isVisible());
             }},
        };
    }

    TestDatabase db{TestDatabase::WithDemoData};
    modal::ScopedRealMessageBoxes realBoxes;
    // The demo data's lists are short: their work never lasts as long as
    // this, however busy the machine.
    WorkProgress::ScopedShowDelay shortWork{10 * 60 * 1000};
    platform::ScopedLaunchRecorder launcher;
    platform::ScopedOpenRecorder opener;
    ScopedSettingsFolder settings;
    QPointer<frmMain> main;
    bool m_haveZipFile = false;

private:
    void toNextPrintout(QPrinter &printer)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_data.filePath(QStringLiteral("printed-%1.pdf").arg(++m_printJobs)));
    }

    QTemporaryDir m_data;
    int m_printJobs = 0;
    printing::JobPrinterSetup m_previousJobSetup;
    GraphChart::PrinterSetup m_previousChartSetup;
    QString m_previousData;
    QString m_previousDocuments;
    std::unique_ptr<platform::clock::ScopedFixedClock> m_clock;
};

} // namespace keysweep
