/*
 * The main MDI window of a logged-in user. It builds its menus, toolbar and status panels from the
 * mainmenu tables. Load then fills the title, clock, user panels and rights, and opens the role's
 * first window. Menu items and toolbar buttons either open a registered window kind through
 * FormRegistry or run a fixed command by name or index; a kind-bound action is enabled only while
 * its kind is registered. Start-up work and caller-id work come through two sets of static hooks,
 * each checked before use. The latest constructed window is reachable through current().
 */
#include "shell/ui/frmmain.h"

#include "platform/clock.h"
#include "common/appstate.h"
#include "common/ui/backup.h"
#include "common/calculator.h"
#include "common/ui/controlhelpers.h"
#include "common/dateentry.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formregistry.h"
#include "common/ui/iconlook.h"
#include "common/msgbox.h"
#include "controls/label/fittedlabel.h"
#include "common/weblinks.h"
#include "shell/loginuser.h"
#include "shell/mainmenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVersionNumber>

namespace {

// A function-local static that lives for the whole run and starts empty, so every call site checks
// a hook before calling it.
frmMain::Hooks &hooks()
{
    static frmMain::Hooks h;
    return h;
}

frmMain::CallerIdHooks &callerIdHooks()
{
    static frmMain::CallerIdHooks h;
    return h;
}

// The QPointer becomes null when that window is destroyed, so current() never returns a deleted
// window.
QPointer<frmMain> &currentMain()
{
    static QPointer<frmMain> main;
    return main;
}

// A panel narrower than its text (a long user name in a narrow window)
// shows it shortened with '…', not cut at its edge.
QLabel *statusLabel(const QString &text, int widthTwips, Qt::Alignment align)
{
    auto *label = new FittedLabel(text);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setMinimumWidth(twips::toPixels(widthTwips));
    return label;
}

// Picks a style icon by button index. Indexes without an entry get an empty icon.
QIcon buttonIcon(int index)
{
    const QStyle *style = QApplication::style();
    switch (index) {
    case 1: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 2: return style->standardIcon(QStyle::SP_DirIcon);
    case 3: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 5: return style->standardIcon(QStyle::SP_FileIcon);
    case 7: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 8: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 10: return style->standardIcon(QStyle::SP_ComputerIcon);
    case 11: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 13: return style->standardIcon(QStyle::SP_DialogCloseButton);
    default: return QIcon();
    }
}

} // namespace

void frmMain::setHooks(Hooks h)
{
    hooks() = std::move(h);
}

void frmMain::setCallerIdHooks(CallerIdHooks h)
{
    callerIdHooks() = std::move(h);
}

frmMain *frmMain::current()
{
    return currentMain();
}

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_mdi(new QMdiArea(this))
    , m_toolbar(new QToolBar(this))
    , m_pnlUserName(new FittedLabel(this))
    , m_clock(new QTimer(this))
    , m_background(m_mdi)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    setCentralWidget(m_mdi);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // Resizes of the MDI viewport reach eventFilter, which redraws the background.
    m_mdi->viewport()->installEventFilter(this);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // From here on, current() returns this window until another frmMain is constructed or this one
    // is destroyed.
    currentMain() = this;
    FormRegistry::instance().setMainWindow(this, m_mdi);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
}

frmMain::~frmMain()
{
    // Clears the registry's main window only when it is this one or already null, so a newer main
    // window stays registered.
    if (FormRegistry::instance().mainWindow() == this || !FormRegistry::instance().mainWindow())
        FormRegistry::instance().setMainWindow(nullptr, nullptr);
    // The release hook runs when the window is destroyed.
    if (hooks().DestroyApp)
        hooks().DestroyApp();
}

void frmMain::buildMenus()
{
    // The tree comes as a flat list: Menu opens a nesting level and EndMenu closes it. For
    // example, Menu A, Menu B, Item x, EndMenu, EndMenu puts x under A > B.
    QList<QMenu *> open; // the menu being filled, innermost last
    for (const mainmenu::Entry &e : mainmenu::Tree()) {
        switch (e.kind) {
        case mainmenu::EntryKind::Menu: {
            QMenu *m = open.isEmpty() ? menuBar()->addMenu(e.caption) : open.last()->addMenu(e.caption);
            m->setObjectName(e.name);
            m->menuAction()->setObjectName(e.name);
            m->menuAction()->setVisible(e.visible);
            // A role may leave two separators in a row; both stay, as the menu was laid out.
            m->setSeparatorsCollapsible(false);
            // Kept by name so ApplyUserRights and RunMenuItem can find the menu and its action.
            m_menus.insert(e.name, m);
            m_items.insert(e.name, m->menuAction());
            // Window kinds registered later become available here.
            connect(m, &QMenu::aboutToShow, this, &frmMain::refreshAvailability);
            open.append(m);
            break;
        }
        case mainmenu::EntryKind::EndMenu:
            open.removeLast();
            break;
        case mainmenu::EntryKind::Separator: {
            QAction *a = open.last()->addSeparator();
            if (!e.name.isEmpty()) {
                a->setObjectName(e.name);
                m_items.insert(e.name, a);
            }
            break;
        }
        case mainmenu::EntryKind::Item: {
            // A hidden item of the bar stays off it: the bar keeps an access
            // key for every item it holds, shown or not, and Alt+E or Alt+H
            // would no longer reach the work windows' buttons.
            QAction *a = !open.isEmpty()   ? open.last()->addAction(e.caption)
                         : e.visible ? menuBar()->addAction(e.caption)
                                     : new QAction(e.caption, this);
            a->setObjectName(e.name);
            a->setVisible(e.visible);
            if (e.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            // The item's window kind, empty for command items; RunMenuItem and refreshAvailability
            // read it.
            a->setProperty("windowKind", e.windowKind);
            m_items.insert(e.name, a);
            const QString name = e.name;
            // The name is captured by value; RunMenuItem looks the action up again and dispatches
            // by name.
            connect(a, &QAction::triggered, this, [this, name] { RunMenuItem(name); });
            break;
        }
        }
    }
    // The window list is rebuilt each time that menu opens.
    connect(m_menus.value(QStringLiteral("mnuWindow")), &QMenu::aboutToShow, this, &frmMain::fillWindowList);
}

void frmMain::buildToolbar()
{
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMinimumHeight(twips::toPixels(555));
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    for (const mainmenu::ToolButton &b : mainmenu::Toolbar()) {
        // Separators take a slot too, so m_buttons keeps table order and toolButton(index) counts
        // separators.
        QAction *a = b.separator ? m_toolbar->addSeparator() : m_toolbar->addAction(b.caption);
        a->setProperty("key", b.key);
        a->setProperty("index", b.index);
        if (!b.separator) {
            const int index = b.index;
            connect(a, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        }
        m_buttons.append(a);
    }
    // The role panel sits at the right end of the toolbar.
    auto *spring = new QWidget(m_toolbar);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spring);
    m_pnlUserName->setObjectName(QStringLiteral("pnlUserName"));
    m_pnlUserName->setAlignment(Qt::AlignCenter);
    m_pnlUserName->setFixedSize(twips::toPixels(3885), twips::toPixels(540));
    m_toolbar->addWidget(m_pnlUserName);
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(twips::toPixels(330));
    bar->setSizeGripEnabled(false);
    m_panels = {statusLabel(QString(), 400, Qt::AlignHCenter),
                statusLabel(QString(), 1100, Qt::AlignHCenter),
                statusLabel(QStringLiteral("DB Name"), 50, Qt::AlignLeft),
                statusLabel(QStringLiteral("user name"), 300, Qt::AlignLeft),
                statusLabel(QStringLiteral("CID(기본)"), 1300, Qt::AlignHCenter),
                statusLabel(QStringLiteral("CID(확장)"), 1300, Qt::AlignHCenter)};
    m_panels[2]->setMinimumWidth(twips::toPixels(50));
    m_panels[3]->setMinimumWidth(twips::toPixels(300));
    m_panels[3]->setObjectName(QStringLiteral("username"));
    m_panels[3]->setCursor(Qt::PointingHandCursor);
    m_panels[3]->installEventFilter(this);
    m_panels[4]->setObjectName(QStringLiteral("cidimage"));
    // Database and user panels spring, in the proportions of their widths.
    const int stretch[] = {0, 0, 44, 46, 0, 0};
    for (int i = 0; i < m_panels.size(); ++i)
        bar->addWidget(m_panels[i], stretch[i]);
}

QAction *frmMain::toolButton(int index) const
{
    // One-based: toolButton(1) is the first entry of m_buttons. An index out of range gives null.
    return index >= 1 && index <= m_buttons.size() ? m_buttons.at(index - 1) : nullptr;
}

QAction *frmMain::toolButtonByKey(const QString &key) const
{
    // An empty key never matches.
    for (QAction *a : m_buttons)
        if (!key.isEmpty() && a->property("key").toString() == key)
            return a;
    return nullptr;
}

QLabel *frmMain::statusPanel(int index) const
{
    return index >= 1 && index <= m_panels.size() ? m_panels.at(index - 1) : nullptr;
}

void frmMain::Load()
{
    // The title uses the application version's three parts; a missing part reads 0, so "2.1" gives
    // Ver.2.1.0.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    setWindowTitle(QStringLiteral("Fennaro Ver.%1.%2.%3")
                       .arg(version.majorVersion())
                       .arg(version.minorVersion())
                       .arg(version.microVersion()));
    // The weekday panel is set once at load; the timer updates only the time panel.
    m_panels[0]->setText(GetWeekdayName(platform::clock::today(), true));
    updateClock();
    // One immediate update, then a refresh every second.
    m_clock->start(1000);
    DispLUserInfo();
    SetTitleStyle(m_pnlUserName);
    m_background.LoadMainBG();
    for (QAction *a : m_buttons)
        a->setIcon(WithDisabledLook(buttonIcon(a->property("index").toInt())));
    ApplyUserRights();
    showMaximized();
    // Redrawn after maximizing, when the MDI area has its final size.
    m_background.ReDrawMainBG();
    OpenSeeID();
    // Administrators start with no window. Branch and store users get their role's window, if its
    // kind is registered.
    switch (mainmenu::RoleOf(g_iUserCode, g_iOfficeCode)) {
    case mainmenu::UserRole::Administrator:
        break;
    case mainmenu::UserRole::BranchUser:
        openWindow(QStringLiteral("fSpoint"));
        break;
    case mainmenu::UserRole::StoreUser:
        openWindow(QStringLiteral("fSSale"));
        break;
    }
}

void frmMain::DispLUserInfo()
{
    // The hook reads the user's state for g_sLoginID before the panels show it.
    if (hooks().GetLoginUserInfo)
        hooks().GetLoginUserInfo(g_sLoginID);
    m_panels[2]->setText(QStringLiteral("DB: ") + g_sDBHost);
    m_panels[3]->setText(g_sUserName);
    ApplyUserRights();
}

void frmMain::ApplyUserRights()
{
    // Every role-dependent item and button is shown first, and the role's lists then hide some
    // again. A user switch therefore never keeps an earlier role's hidden items.
    for (const QString &name : mainmenu::RoleItems())
        if (QAction *a = m_items.value(name))
            a->setVisible(true);
    for (const QString &key : mainmenu::RoleButtons())
        if (QAction *a = toolButtonByKey(key))
            a->setVisible(true);

    const mainmenu::UserRole role = mainmenu::RoleOf(g_iUserCode, g_iOfficeCode);
    switch (role) {
    case mainmenu::UserRole::Administrator:
        m_pnlUserName->setText(QStringLiteral("관리자"));
        break;
    case mainmenu::UserRole::BranchUser:
        m_pnlUserName->setText(BranchCaption(g_iLOfficeCode));
        break;
    case mainmenu::UserRole::StoreUser:
        // Nobody (a switch whose user could not be read) has no store to name.
        m_pnlUserName->setText(g_iUserCode == 0 ? QString() : StoreCaption(g_iOfficeCode));
        break;
    }
    const mainmenu::RoleRights rights = mainmenu::RightsFor(role);
    for (const QString &name : rights.hiddenItems)
        if (QAction *a = m_items.value(name))
            a->setVisible(false);
    for (const QString &key : rights.hiddenButtons)
        if (QAction *a = toolButtonByKey(key))
            a->setVisible(false);
    // Visibility is settled; enabling now follows the window registry.
    refreshAvailability();
}

void frmMain::refreshAvailability()
{
    const FormRegistry &forms = FormRegistry::instance();
    // Only items with a window kind are touched; command items keep their enabled state.
    for (QAction *a : std::as_const(m_items)) {
        const QString kind = a->property("windowKind").toString();
        if (!kind.isEmpty())
            a->setEnabled(forms.isRegistered(kind));
    }
    for (QAction *a : std::as_const(m_buttons)) {
        const QString kind = mainmenu::ToolbarWindowKind(a->property("index").toInt());
        if (!kind.isEmpty())
            a->setEnabled(forms.isRegistered(kind));
    }
    if (QAction *options = m_items.value(QStringLiteral("mnu_SeeIDComPort")))
        options->setEnabled(bool(callerIdHooks().ShowOptions));
}

void frmMain::fillWindowList()
{
    QMenu *windows = m_menus.value(QStringLiteral("mnuWindow"));
    const QList<QAction *> actions = windows->actions();
    // The first action of the window menu is kept. Every action after it was made here on an
    // earlier opening, so it is removed and deleted.
    for (int i = 1; i < actions.size(); ++i) {
        windows->removeAction(actions.at(i));
        delete actions.at(i);
    }
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    if (subs.isEmpty())
        return;
    windows->addSeparator();
    for (QMdiSubWindow *sub : subs) {
        QAction *a = windows->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The QPointer covers a subwindow that closed after the menu was filled.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                FormFocus(sub->widget());
        });
    }
}

void frmMain::openWindow(const QString &kind)
{
    // A kind that is not registered is ignored without a message.
    if (FormRegistry::instance().isRegistered(kind))
        FormFocus(kind);
}

void frmMain::RunMenuItem(const QString &name)
{
    QAction *a = m_items.value(name);
    if (!a)
        return;
    const QString kind = a->property("windowKind").toString();
    if (!kind.isEmpty()) {
        openWindow(kind);
    } else if (name == QLatin1String("mnuETCRoot_Backup")) {
        backUp();
    } else if (name == QLatin1String("mnu_SeeIDEnabled")) {
        if (a->isChecked())
            OpenSeeID();
        else
            CloseSeeID();
    } else if (name == QLatin1String("mnu_SeeIDComPort")) {
        if (callerIdHooks().ShowOptions)
            callerIdHooks().ShowOptions(*this);
    } else if (name == QLatin1String("mnuETCRoot_Calc")) {
        StartCalculator();
    } else if (name.startsWith(QLatin1String("mnuTool_bgsetup"))) {
        // mid(15) skips the 15 letters of "mnuTool_bgsetup": "mnuTool_bgsetup3" passes 3, and a
        // name with no digits passes 0.
        m_background.MainBGMenu(name.mid(15).toInt());
    } else if (name == QLatin1String("mnuETCRoot_Install")) {
        reinstall();
    } else if (name == QLatin1String("mnuSupport")) {
        GoRemoteSupport();
    } else if (name == QLatin1String("mnuHomePage")) {
        GoHomePage();
    } else if (name == QLatin1String("mnuWindow_AllClose")) {
        // Closes every form except this window itself.
        UnloadFormsExcept(objectName());
    } else if (name == QLatin1String("mnuHelp_AS")) {
        MsgInfo(mainmenu::SupportNotice(), g_sAppTitle);
    } else if (name == QLatin1String("mnuExit")) {
        close();
    }
}

void frmMain::Toolbar1_ButtonClick(int index)
{
    const QString kind = mainmenu::ToolbarWindowKind(index);
    if (!kind.isEmpty()) {
        openWindow(kind);
        return;
    }
    // Indexes with a window kind were handled above; these indexes map to fixed commands.
    switch (index) {
    case 10: StartCalculator(); break;
    case 11: backUp(); break;
    case 13: close(); break;
    default: break;
    }
}

void frmMain::StatusBar1_PanelClick(int index)
{
    if (statusPanel(index) && statusPanel(index)->objectName() == QLatin1String("username"))
        switchUser();
}

void frmMain::backUp()
{
    // The program closes after a successful backup.
    if (ExecBackUp(0, false, QString(), g_sDBHost + QLatin1Char('\\')))
        close();
}

void frmMain::reinstall()
{
    GoURL(InstallerAddress(), QStringLiteral("프로그램을 재설치 하시겠습니까?"), false);
    // A reinstall closes without asking.
    m_bNoExitAsk = true;
    close();
}

void frmMain::switchUser()
{
    // All work windows are closed before the re-login window opens.
    UnloadFormsExcept(objectName());
    if (hooks().ShowReLogin)
        hooks().ShowReLogin(*this);
}

void frmMain::OpenSeeID()
{
    if (callerIdHooks().OpenSeeID)
        callerIdHooks().OpenSeeID(*this);
}

void frmMain::CloseSeeID()
{
    if (callerIdHooks().CloseSeeID)
        callerIdHooks().CloseSeeID(*this);
}

void frmMain::InputFromSeeID(const QString &telNum, const QString &sPortNum, bool bTrue)
{
    if (callerIdHooks().InputFromSeeID)
        callerIdHooks().InputFromSeeID(*this, telNum, sPortNum, bTrue);
}

QString frmMain::PopStanbyTelno()
{
    return callerIdHooks().PopStanbyTelno ? callerIdHooks().PopStanbyTelno(*this) : QString();
}

void frmMain::updateClock()
{
    // The current time in the Korean short format.
    m_panels[1]->setText(QLocale(QLocale::Korean).toString(platform::clock::now().time(), QLocale::ShortFormat));
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // m_bNoExitAsk skips the question; answering No keeps the window open.
    if (!m_bNoExitAsk
        && MsgQuestion(QStringLiteral("프로그램을 종료하시겠습니까?"), QStringLiteral("프로그램 종료"), true) == vbNo) {
        event->ignore();
        return;
    }
    // m_unloaded keeps the shutdown work to one run even if closeEvent comes again.
    if (!m_unloaded) {
        m_unloaded = true;
        UnloadFormsExcept(objectName());
        CloseSeeID();
        m_background.UnloadMainBG();
        m_clock->stop();
    }
    event->accept();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // The area follows the window; the background follows the area.
        m_background.ReDrawMainBG();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A release on a panel is passed on with its one-based index; StatusBar1_PanelClick acts
        // only for the username panel.
        for (int i = 0; i < m_panels.size(); ++i)
            if (watched == m_panels.at(i))
                StatusBar1_PanelClick(i + 1);
    }
    return QMainWindow::eventFilter(watched, event);
}
