#pragma once

#include "common/ui/mainbackground.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSerialPort>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

// The program's one frame window: the MDI area for every work window, the
// menus and toolbar that open them through the window registry, the status
// bar with date, database host and user, and the background. It also hosts
// what other parts borrow: the receipt printer's serial port and the
// caller-ID operations.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // What start-up fills in: reading the user's state, the re-login window,
    // and the release of the program's services when the window ends.
    struct Hooks {
        std::function<void(const QString &sLoginID)> GetLoginUserInfo;
        std::function<void(frmMain &owner)> ShowReLogin; // modal
        std::function<void()> DestroyApp;
    };
    static void setHooks(Hooks hooks);

    // What the caller-ID devices fill in.
    struct CallerIdHooks {
        std::function<void(frmMain &)> OpenSeeID;
        std::function<void(frmMain &)> CloseSeeID;
        std::function<void(frmMain &, const QString &telNum, const QString &sPortNum, bool bTrue)> InputFromSeeID;
        std::function<void(frmMain &)> ShowOptions; // FrmSeeIDOptions, modal
        // Takes the oldest waiting call off the queue: its number, "" for none.
        std::function<QString(frmMain &)> PopStanbyTelno;
    };
    static void setCallerIdHooks(CallerIdHooks hooks);

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The main window of the run, or null.
    static frmMain *current();

    // Loads and shows the window: caption, status bar, user, background,
    // rights, caller ID, then the user's first work window.
    void Load();

    void DispLUserInfo();
    void OpenSeeID();
    void CloseSeeID();
    void InputFromSeeID(const QString &telNum, const QString &sPortNum = QString(), bool bTrue = true);
    // The oldest waiting call's number, taken off the queue; "" while no
    // caller-ID code is installed or nobody waits.
    QString PopStanbyTelno();

    // A caller-ID device is open; written by the caller-ID code.
    bool m_bCIDOpened = false;
    // The receipt printer's port; the printer code sets and opens it.
    QSerialPort MSCommPrint;

    // For the commands and for tests.
    QAction *menuItem(const QString &name) const { return m_items.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QAction *toolButton(int index) const;
    QAction *toolButtonByKey(const QString &key) const;
    QLabel *statusPanel(int index) const; // 1 to 6
    QLabel *pnlUserName() const { return m_pnlUserName; }
    QMdiArea *mdiArea() const { return m_mdi; }
    MainBackground &background() { return m_background; }
    bool noExitAsk() const { return m_bNoExitAsk; }

    // The commands, as the menus and toolbar run them.
    void Toolbar1_ButtonClick(int index);
    void StatusBar1_PanelClick(int index);
    void RunMenuItem(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void ApplyUserRights();
    void refreshAvailability();
    void fillWindowList();
    void openWindow(const QString &kind);
    void backUp();
    void reinstall();
    void switchUser();
    void updateClock();

    QMdiArea *m_mdi;
    QToolBar *m_toolbar;
    QLabel *m_pnlUserName;
    QList<QLabel *> m_panels;
    QTimer *m_clock;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_buttons; // index - 1
    MainBackground m_background;
    bool m_bNoExitAsk = false;
    bool m_unloaded = false;
};
