/*
 * Tests the window and field helpers. FormRegistry keeps one instance per registered window kind
 * as a child of the main window's MDI area. FormFocus loads or raises that instance, and
 * UnloadFormsExcept closes every tracked window except the one named. Further tests cover required
 * fields, key moves between fields, text selection, design colours, option groups, file opening,
 * input mode and the common dialogs. The fixture registers one kind whose factory counts its runs,
 * and TearDown unregisters it and unloads everything.
 */
#include "common/ui/cmdialog.h"
#include "common/colorvalue.h"
#include "common/ui/formctrl.h"
#include "common/ui/formregistry.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"

#include "platform/commondialogs.h"
#include "platform/desktopopener.h"
#include "platform/inputmode.h"
#include "platform/messagebox.h"
#include "platform/userpaths.h"
#include "common/appstate.h"
#include "support/qtext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs pending deferred deletions so that QPointer checks see windows the registry closed.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window that may refuse to close, as a list window with unsaved work.
class Stubborn : public QWidget {
public:
    // Set to false to let the close go through.
    bool refuse = true;
protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
    }
};

// A main window with an MDI area, as the window registry expects it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named so that UnloadFormsExcept can keep it by name.
        main.setObjectName("frmMain");
        area = new QMdiArea(&main);
        main.resize(800, 600);
        area->resize(800, 600);
        FormRegistry::instance().setMainWindow(&main, area);
        // The factory runs only when FormFocus finds no loaded instance, and made counts those
        // runs.
        FormRegistry::instance().registerKind("fBCust_Admin", [this] {
            ++made;
            auto *w = new QWidget;
            w->setWindowTitle(q("고객관리"));
            return w;
        });
        main.show();
    }
    void TearDown() override
    {
        FormRegistry::instance().unregisterKind("fBCust_Admin");
        // Closes any window a test left open before the registry lets go of the main window.
        UnloadFormsExcept("frmMain");
        flushDeletes();
        FormRegistry::instance().setMainWindow(nullptr, nullptr);
    }

    QWidget main;
    QMdiArea *area = nullptr;
    int made = 0;
    platform::ScopedMessageRecorder boxes;
};
} // namespace

TEST_F(RegistryTest, OneInstancePerKindAsAnMdiChild)
{
    // Kind names are matched without regard to case.
    EXPECT_TRUE(FormRegistry::instance().isRegistered("FBCUST_ADMIN"));
    ASSERT_TRUE(FormFocus("fBCust_Admin"));
    QPointer<QWidget> first = FormRegistry::instance().loaded("fbcust_admin");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "fBCust_Admin");
    // The form is placed inside a sub-window of the MDI area.
    auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_EQ(area->subWindowList().size(), 1);

    sub->showMinimized();
    // The second FormFocus reuses the loaded window, so the factory does not run again. It also
    // restores the minimized sub-window and activates it.
    ASSERT_TRUE(FormFocus("fBCust_Admin"));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(area->activeSubWindow(), sub);

    // Closed by the user: the next FormFocus loads a fresh one.
    sub->close();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(FormFocus("fBCust_Admin"));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(RegistryTest, CtrlWReachesTheWorkWindowAndDoesNotCloseIt)
{
    // The grids show hidden rows again with Ctrl+W; the desktop's close key
    // for a child window here is Ctrl+F4 alone.
    ASSERT_TRUE(FormFocus("fBCust_Admin"));
    QPointer<QWidget> form = FormRegistry::instance().loaded("fBCust_Admin");
    ASSERT_TRUE(form);
    auto *field = new QLineEdit(form);
    field->show();
    QApplication::setActiveWindow(&main);
    field->setFocus();
    // The focus arrives through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 20000));
    int seen = 0;
    // Counts W key presses reaching the field and lets each event go on.
    struct Watch : QObject {
        int *seen;
        explicit Watch(int *s) : seen(s) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_W)
                ++*seen;
            return false;
        }
    } watch(&seen);
    field->installEventFilter(&watch);
    // Ctrl+W reaches the field once and leaves the form open.
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    flushDeletes();
    ASSERT_TRUE(form);
    EXPECT_EQ(seen, 1);
    // Ctrl+F4 closes the sub-window and deletes the form with it.
    QTest::keyClick(field, Qt::Key_F4, Qt::ControlModifier);
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(RegistryTest, UnregisteredKindShowsTheErrorBox)
{
    // An unknown kind fails and shows the trapped-error box for error 424 raised in FormFocus.
    EXPECT_FALSE(FormFocus("fSSale"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->lastText().startsWith("Error 424 ("));
    EXPECT_TRUE(boxes->lastText().endsWith(") in procedure FormFocus of Module modFrmCtrl"));
}

TEST_F(RegistryTest, UnloadFormsExceptReachesHiddenWindowsAndHonoursRefusals)
{
    ASSERT_TRUE(FormFocus("fBCust_Admin"));
    QPointer<QWidget> child = FormRegistry::instance().loaded("fBCust_Admin");
    QPointer<QWidget> hiddenLog = new QWidget; // loaded, never shown
    hiddenLog->setObjectName("FrmSeeidList");
    FormRegistry::instance().track(hiddenLog);
    QPointer<Stubborn> stubborn = new Stubborn;
    stubborn->setObjectName("fBOffice_Admin");
    ApplyFormStyle(stubborn, false); // the load-time pass counts it as loaded

    // The pass reaches the tracked hidden window and the styled one too. The refused close keeps
    // that window, and the main window, matched without regard to case, stays visible.
    UnloadFormsExcept("FRMMAIN");
    flushDeletes();
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(hiddenLog.isNull());
    EXPECT_FALSE(stubborn.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(main.isVisible());

    stubborn->refuse = false;
    // Once the window accepts, a second pass closes it, and the registry no longer reports the
    // customer kind as loaded.
    UnloadFormsExcept("frmMain");
    flushDeletes();
    EXPECT_TRUE(stubborn.isNull());
    EXPECT_FALSE(FormRegistry::instance().loaded("fBCust_Admin"));
}

TEST(RequiredField, MissingEntriesAreReportedWithFocus)
{
    struct Case {
        const char *text;
        bool zeroIsEmpty;
        const char *label;
        bool missing;
        const char *message;
    };
    // CheckRequiredField returns true when the field is missing. "0" counts as empty only with
    // zeroIsEmpty, and a blank never does. Without a label, a general message replaces the named
    // one.
    const Case cases[] = {
        {"", false, "성명", true, "[성명]은(는) 필수 입력 사항입니다."},
        {"", false, "", true, "필수 입력사항을 입력하지 않았습니다."},
        {"0", false, "수량", false, nullptr},
        {"0", true, "수량", true, "[수량]은(는) 필수 입력 사항입니다."},
        {" ", true, "약칭", false, nullptr},
        {"홍길동", false, "성명", false, nullptr},
    };
    QWidget frm;
    auto *other = new QLineEdit(&frm);
    auto *field = new QLineEdit(&frm);
    frm.show();
    QApplication::setActiveWindow(&frm);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        platform::ScopedMessageRecorder boxes;
        // The focus is moved away first, so the check must bring it back to the field.
        other->setFocus();
        field->setText(q(c.text));
        EXPECT_EQ(CheckRequiredField(field, q(c.label), c.zeroIsEmpty), c.missing);
        if (!c.missing) {
            EXPECT_TRUE(boxes->shown.isEmpty());
            continue;
        }
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, q(c.message));
        EXPECT_EQ(boxes->shown[0].title, q("필수입력"));
        EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Information);
        EXPECT_TRUE(field->hasFocus());
    }
    // A disabled field is reported but does not take the focus.
    platform::ScopedMessageRecorder boxes;
    field->clear();
    field->setEnabled(false);
    other->setFocus();
    // Called with two arguments, so zeroIsEmpty takes its default.
    EXPECT_TRUE(CheckRequiredField(field, "x"));
    EXPECT_TRUE(other->hasFocus());
}

TEST(FieldKeys, EnterAndArrowsMoveBetweenFields)
{
    QWidget frm;
    auto *layout = new QVBoxLayout(&frm);
    QLineEdit a, b, c;
    layout->addWidget(&a);
    layout->addWidget(&b);
    layout->addWidget(&c);
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, 20000));

    struct Step {
        void (*op)(int);
        int key;
        QLineEdit *expected;
    };
    // Starting from a, KeyToTab moves forward on Return and Down, back on Up, and does nothing on
    // Left. LRKeyToTab moves forward on Right and Enter, back on Left, and ignores Down. So the
    // focus runs b, c, b, b, c, b, c, c.
    const Step steps[] = {
        {KeyToTab, Qt::Key_Return, &b}, {KeyToTab, Qt::Key_Down, &c},  {KeyToTab, Qt::Key_Up, &b},
        {KeyToTab, Qt::Key_Left, &b},   {LRKeyToTab, Qt::Key_Right, &c}, {LRKeyToTab, Qt::Key_Left, &b},
        {LRKeyToTab, Qt::Key_Enter, &c}, {LRKeyToTab, Qt::Key_Down, &c},
    };
    a.setFocus();
    for (const Step &s : steps) {
        s.op(s.key);
        // Focus moves arrive as events, so they are processed before each check.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), s.expected) << "key " << s.key;
    }
}

TEST(FieldKeys, SelectAllTextSelectsTheFocusedField)
{
    QWidget frm;
    auto *layout = new QVBoxLayout(&frm);
    QLineEdit plain, masked;
    QComboBox combo;
    combo.setEditable(true);
    layout->addWidget(&plain);
    layout->addWidget(&masked);
    layout->addWidget(&combo);
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, 20000));

    plain.setText(q("가나다"));
    plain.setFocus();
    SelectAllText();
    EXPECT_EQ(plain.selectedText(), q("가나다"));

    combo.setEditText("ADMIN");
    combo.setFocus();
    // For an editable combo box the text is selected in its line edit.
    SelectAllText();
    EXPECT_EQ(combo.lineEdit()->selectedText(), "ADMIN");

    masked.setInputMask("999-999;_");
    masked.clear();
    masked.setFocus();
    SelectAllText(); // an empty masked box only gets the caret at its start
    EXPECT_EQ(masked.cursorPosition(), 0);
}

TEST(FormStyle, DesignColoursBecomeTheProgramColours)
{
    // Builds a filled label with a design back colour and black text.
    auto panel = [](QWidget *parent, long back, const QString &caption) {
        auto *p = new QLabel(caption, parent);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, ColorFromValue(back));
        pal.setColor(QPalette::WindowText, Qt::black);
        p->setPalette(pal);
        p->setAutoFillBackground(true);
        return p;
    };
    QWidget frm;
    QLabel *starred = panel(&frm, 8421376, q("*고객명"));
    QLabel *plain = panel(&frm, 8421376, q("전화"));
    QLabel *purple = panel(&frm, 9613499, q("합계"));
    QLabel *other = panel(&frm, 255, q("기타"));
    auto *button = new QPushButton("OK", &frm);
    button->setCursor(Qt::PointingHandCursor);

    const bool before = g_bUseStyleColors;
    // With style colours off, ApplyFormStyle leaves the design colours as they are.
    g_bUseStyleColors = false;
    ApplyFormStyle(&frm, false);
    EXPECT_EQ(ColorValue(plain->palette().color(QPalette::Window)), 8421376);

    g_bUseStyleColors = true;
    ApplyFormStyle(&frm, false);
    struct Expect {
        QLabel *panel;
        long back, fore;
    };
    // The same design back colour gets a different text colour when the caption starts with *. A
    // colour with no mapping keeps both its back and its black text, which reads as 0.
    const Expect expects[] = {{starred, 12180665, 9844483}, {plain, 12180665, 407299},
                              {purple, 13468813, 16777214}, {other, 255, 0}};
    for (const Expect &e : expects) {
        EXPECT_EQ(ColorValue(e.panel->palette().color(QPalette::Window)), e.back) << e.panel->text().toStdString();
        EXPECT_EQ(ColorValue(e.panel->palette().color(QPalette::WindowText)), e.fore) << e.panel->text().toStdString();
    }
    // The style pass removes the cursor set on the button.
    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));
    // The flag is global, so its earlier value is restored for other tests.
    g_bUseStyleColors = before;
}

TEST(ControlValues, OptionGroupsAndNulls)
{
    QWidget frm;
    QRadioButton o0(&frm), o1(&frm), o2(&frm);
    // With nothing checked the index is 0, the same as when the first button is checked.
    EXPECT_EQ(GetSelOptionIdx({&o0, &o1, &o2}), 0);
    o2.setChecked(true);
    EXPECT_EQ(GetSelOptionIdx({&o0, &o1, &o2}), 2);

    platform::ScopedMessageRecorder boxes;
    // A null button in the group raises the trapped-error box and gives 0.
    EXPECT_EQ(GetSelOptionIdx({&o0, nullptr, &o2}), 0);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->lastText().endsWith("in procedure GetSelOptionIdx of Module modOptionBtn"));

    EXPECT_EQ(NullToStr(QVariant()), QString());
    // A null QString inside a variant also counts as null.
    EXPECT_EQ(NullToStr(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(NullToStr(12), "12");
    EXPECT_EQ(NullToStr(q("가")), q("가"));
}

TEST(SystemHelpers, OpenFileAndInputMode)
{
    platform::ScopedOpenRecorder opener;
    QWidget frm;
    // The file is handed to the desktop opener, which the recorder captures.
    ShellOpenFile(&frm, "/tmp/report.xls");
    EXPECT_EQ(opener->files, QList<QString>{"/tmp/report.xls"});

    EXPECT_FALSE(platform::inputmode::requestedHangul(&frm));
    // True asks for Hangul input on the window and false asks to leave it.
    SetHanMode(true, &frm);
    EXPECT_EQ(platform::inputmode::requestedHangul(&frm), true);
    SetHanMode(false, &frm);
    EXPECT_EQ(platform::inputmode::requestedHangul(&frm), false);
}

TEST(CommonDialogs, OpenRemembersTheFolderUntilItIsGone)
{
    // The remembered folder is shared between calls, so it is cleared before and after this test.
    ResetCMDialogFolder();
    platform::ScopedDialogRecorder dialogs;
    auto temp = std::make_unique<QTemporaryDir>();
    const QString chosen = temp->filePath("logo.jpg");

    dialogs->fileAnswers.push_back(chosen);
    // With no folder remembered yet, the dialog starts in the program folder, and an empty filter
    // becomes the picture filter.
    EXPECT_EQ(CMDialogOpen(nullptr, q("메인 Logo이미지 선택"), "old.jpg", QString()), chosen);
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].folder, platform::paths::programFolder());
    EXPECT_EQ(dialogs->fileRequests[0].fileName, "old.jpg");
    EXPECT_EQ(dialogs->fileRequests[0].filter, "Pictures (*.bmp *.jpg *.gif)");

    // This dialog starts in the folder of the file chosen before, and cancelling gives an empty
    // string. The pipe-separated pairs become Qt filters: Excel (*.xls) keeps its text while All
    // gains (*.*).
    EXPECT_EQ(CMDialogOpen(nullptr, "t", QString(), "Excel (*.xls)|*.xls|All|*.*"), QString()); // cancelled
    EXPECT_EQ(dialogs->fileRequests[1].folder, QDir(temp->path()).absolutePath());
    EXPECT_EQ(dialogs->fileRequests[1].filter, "Excel (*.xls);;All (*.*)");

    // Once the remembered folder is gone, the dialog falls back to the program folder.
    temp.reset(); // the remembered folder is deleted
    CMDialogOpen(nullptr, "t", QString(), QString());
    EXPECT_EQ(dialogs->fileRequests[2].folder, platform::paths::programFolder());
    ResetCMDialogFolder();
}

TEST(CommonDialogs, ColourChooserGivesValueOrMinusOne)
{
    platform::ScopedDialogRecorder dialogs;
    dialogs->colorAnswers.push_back(QColor(1, 2, 3));
    // The chosen colour comes back as red + green x 256 + blue x 65536, here 1 + 512 + 196608 =
    // 197121. The initial value 15856113 opens as F1F1F1.
    EXPECT_EQ(CMDialogColor(nullptr, q("배경색상 선택"), 15856113), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(dialogs->colorRequests[0].initial, QColor(0xF1, 0xF1, 0xF1));
    // With no answer queued the choice counts as cancelled and gives -1.
    EXPECT_EQ(CMDialogColor(nullptr, "t", 0), -1);
}
