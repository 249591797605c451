/*
 * Holds the main window's menu tree, toolbar buttons and role rules as static tables built once on
 * first use. Tree is a flat list in which each Menu entry opens a level that a later EndMenu
 * closes, so the order of entries is the nesting. RoleOf maps a user to a role. RightsFor lists
 * what that role hides among the names in RoleItems and RoleButtons.
 */
#include "shell/mainmenu.h"

#include <QStringList>

namespace mainmenu {

namespace {

// A menu names no window and is never checked.
Entry menu(const char *name, const char *caption, bool visible = true)
{
    return {EntryKind::Menu, QString::fromLatin1(name), QString::fromUtf8(caption), QString(), visible, false};
}

// An empty windowKind means the item names no window to open.
Entry item(const char *name, const char *caption, const char *windowKind = "", bool visible = true)
{
    return {EntryKind::Item, QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromLatin1(windowKind),
            visible, false};
}

// Separators all have the caption "-"; unnamed bars get an empty name, so only named bars such as
// "mnuBase_Bar10" can appear in the role sets.
Entry bar(const char *name = "")
{
    return {EntryKind::Separator, QString::fromLatin1(name), QStringLiteral("-"), QString(), true, false};
}

// An EndMenu has no name; it closes the most recently opened Menu that is still open.
Entry end()
{
    return {EntryKind::EndMenu, QString(), QString(), QString(), true, false};
}

} // namespace

const QList<Entry> &Tree()
{
    // Built once by a static local initialiser; the returned reference stays valid for the rest of
    // the program.
    static const QList<Entry> tree = [] {
        QList<Entry> t;
        t << menu("mnuBase", "기초등록(&B)")
          << item("mnuBase_Office", "지       점       관리     (&L)", "fBOffice_Admin")
          << item("mnuBase_Office2", "가  맹  점       관리     (&O)", "fBOffice2_Admin")
          << item("mnuBase_User", "사  용  자       관리     (&U)", "fBUser_Admin")
          << bar("mnuBase_Bar10")
          << item("mnuBase_Customer", "고       객       관리     (&C)", "fBCust_Admin")
          << item("mnuBase_Product", "상       품       관리     (&P)", "fBProd_Admin")
          << bar("mnuBase_Bar20")
          << item("mnuBase_Customer_Ex", "고객정보 엑셀가져오기", "FrmTool_ImpData")
          << end();
        t << menu("mnuTrade", "업무처리(&T)")
          << item("mnuTrade_Buy", "포  인  트       등록     (&P)", "fSpoint")
          << item("mnuTrade_Sale", "매       출       등록     (&S)", "fSSale")
          << bar("mnuTrade_Bar10")
          << item("mnuTrade_Zip", "우편번호        등록     (&Z)", "fBSpecialZip")
          << end();
        t << menu("mnuRpt", "보고서/현황(&R)")
          << item("mnuRpt_PointTotal", "포  인  터       집계     (&T)", "fRPoint_Total")
          << item("mnuRpt_Buy", "포  인  트       현황     (&B)", "fRPoint_Office")
          << item("mnuRpt_Sale", "매       출       현황     (&P)", "fRSale")
          << end();
        // The item helper always passes false for checked, so the mark is set afterwards.
        Entry seeIdEnabled = item("mnu_SeeIDEnabled", "자동 발신번호 사용");
        seeIdEnabled.checked = true;
        // Two submenus nest here: "mnu_SeeIDSetUp" is closed by the end() after the COM-port item,
        // "mnuTool_bgsetup_root" by the end() after "mnuTool_bgsetup7", and the last end() closes
        // "mnuETCRoot".
        t << menu("mnuETCRoot", "보조관리(&S)")
          << item("mnuETCRoot_Backup", "데이터백업        (&B)", "", false)
          << menu("mnu_SeeIDSetUp", "발신번호 환경설정(&S)")
          << seeIdEnabled
          << item("mnu_SeeIDComPort", "사용 COM포트 설정")
          << end()
          << bar()
          << item("mnuETCRoot_Calc", "계산기              (&C)")
          << bar()
          << menu("mnuTool_bgsetup_root", "바탕화면 설정")
          << item("mnuTool_bgsetup1", "Logo 타일형 배치")
          << item("mnuTool_bgsetup2", "Logo 가운데 배치")
          << bar()
          << item("mnuTool_bgsetup3", "Logo 이미지 변경")
          << item("mnuTool_bgsetup4", "Logo 없애기")
          << item("mnuTool_bgsetup5", "Logo 기본 이미지")
          << bar()
          << item("mnuTool_bgsetup6", "배경색 변경")
          << item("mnuTool_bgsetup7", "기본 배경색")
          << end()
          << bar()
          << item("mnuETCRoot_Install", "프로그램 자동 재설치")
          << end();
        // These two are depth-0 items with no submenu, and both start hidden.
        t << item("mnuSupport", "원격지원(&E)", "", false)
          << item("mnuHomePage", "홈페이지(&H)", "", false);
        t << menu("mnuWindow", "창(&W)")
          << item("mnuWindow_AllClose", "모든 창 닫기(&C)")
          << end();
        t << menu("mnuHelp", "도움말(&H)")
          << item("mnuHelp_AS", "A/S발생시      (&A)")
          << bar()
          << item("mnuHelp_instruction", "프로그램 안내 (&G)")
          << end();
        t << item("mnuExit", "종료(&X)");
        return t;
    }();
    return tree;
}

const QList<ToolButton> &Toolbar()
{
    // Indices run from 1 to 14 without gaps. Separators (6, 9, 12, 14) have no caption or key, and
    // buttons 10, 11 and 13 have no key either, so no role set can name them.
    static const QList<ToolButton> buttons = {
        {1, false, QStringLiteral("지점관리"), QStringLiteral("LOffice")},
        {2, false, QStringLiteral("가맹점"), QStringLiteral("Office")},
        {3, false, QStringLiteral("사용자"), QStringLiteral("User")},
        {4, false, QStringLiteral("고객"), QStringLiteral("Customer")},
        {5, false, QStringLiteral("상품"), QStringLiteral("Product")},
        {6, true, QString(), QString()},
        {7, false, QStringLiteral("매출등록"), QStringLiteral("Sale")},
        {8, false, QStringLiteral("포인트"), QStringLiteral("Point")},
        {9, true, QString(), QString()},
        {10, false, QStringLiteral("계 산 기"), QString()},
        {11, false, QStringLiteral("백업"), QString()},
        {12, true, QString(), QString()},
        {13, false, QStringLiteral("종료"), QString()},
        {14, true, QString(), QString()},
    };
    return buttons;
}

// Each index returns the same window kind as the matching menu item, e.g. 8 gives "fSpoint", as
// "mnuTrade_Buy" does. Separators and buttons without a key give an empty string.
QString ToolbarWindowKind(int index)
{
    switch (index) {
    case 1: return QStringLiteral("fBOffice_Admin");
    case 2: return QStringLiteral("fBOffice2_Admin");
    case 3: return QStringLiteral("fBUser_Admin");
    case 4: return QStringLiteral("fBCust_Admin");
    case 5: return QStringLiteral("fBProd_Admin");
    case 7: return QStringLiteral("fSSale");
    case 8: return QStringLiteral("fSpoint");
    default: return QString();
    }
}

// The user code is tested first, so user 1 is Administrator whatever its office: (1,1) gives
// Administrator, (5,1) BranchUser and (5,3) StoreUser.
UserRole RoleOf(int iUserCode, int iOfficeCode)
{
    if (iUserCode == 1)
        return UserRole::Administrator;
    if (iOfficeCode == 1)
        return UserRole::BranchUser;
    return UserRole::StoreUser;
}

// Every name that RightsFor can hide is in this set, and each is a named entry of Tree. Items
// outside the set, such as "mnuRpt_PointTotal", are not part of the role rules.
const QSet<QString> &RoleItems()
{
    static const QSet<QString> items = {
        QStringLiteral("mnuBase_Office"), QStringLiteral("mnuBase_Office2"), QStringLiteral("mnuBase_User"),
        QStringLiteral("mnuBase_Bar10"),  QStringLiteral("mnuBase_Customer"), QStringLiteral("mnuBase_Product"),
        QStringLiteral("mnuTrade_Buy"),   QStringLiteral("mnuTrade_Sale"),  QStringLiteral("mnuRpt_Buy"),
        QStringLiteral("mnuRpt_Sale"),    QStringLiteral("mnuTrade_Bar10"), QStringLiteral("mnuTrade_Zip"),
    };
    return items;
}

const QSet<QString> &RoleButtons()
{
    static const QSet<QString> keys = {QStringLiteral("LOffice"),  QStringLiteral("Office"),
                                       QStringLiteral("User"),     QStringLiteral("Customer"),
                                       QStringLiteral("Product"),  QStringLiteral("Sale"),
                                       QStringLiteral("Point")};
    return keys;
}

// The Administrator hides no buttons. A StoreUser keeps the Office, Product and Sale buttons; a
// BranchUser keeps Office, User and Point.
RoleRights RightsFor(UserRole role)
{
    RoleRights r;
    switch (role) {
    case UserRole::Administrator:
        r.hiddenItems = {QStringLiteral("mnuTrade_Bar10"), QStringLiteral("mnuTrade_Zip")};
        break;
    // Of RoleItems, a branch user keeps Office2, User, Buy, both report items, the Zip item and
    // both bars.
    case UserRole::BranchUser:
        r.hiddenItems = {QStringLiteral("mnuBase_Office"), QStringLiteral("mnuBase_Customer"),
                         QStringLiteral("mnuBase_Product"), QStringLiteral("mnuTrade_Sale")};
        r.hiddenButtons = {QStringLiteral("LOffice"), QStringLiteral("Customer"), QStringLiteral("Product"),
                           QStringLiteral("Sale")};
        break;
    // A store user keeps only Office2, User, Product, Sale and the two report items.
    case UserRole::StoreUser:
        r.hiddenItems = {QStringLiteral("mnuBase_Office"), QStringLiteral("mnuBase_Customer"),
                         QStringLiteral("mnuBase_Bar10"), QStringLiteral("mnuTrade_Buy"),
                         QStringLiteral("mnuTrade_Bar10"), QStringLiteral("mnuTrade_Zip")};
        r.hiddenButtons = {QStringLiteral("LOffice"), QStringLiteral("User"), QStringLiteral("Customer"),
                           QStringLiteral("Point")};
        break;
    }
    return r;
}

QString SupportNotice()
{
    const QStringList lines = {
        QStringLiteral("DB관련 문제발생시"),
        QStringLiteral("C:\\Vardune\\DBS\\dbMain.mdb"),
        QStringLiteral("파일을 당사 홈페이지의 좌측메뉴 [문의/AS요청]에 올려주시고,"),
        QStringLiteral("문제 내용을 자세히 적어주시면 담당자가 확인후 답변드립니다."),
        QString(59, QLatin1Char('-')),
        QStringLiteral("Keltrov 개발팀"),
    };
    // Each pair of lines is separated by a blank line, written as two CRLF pairs.
    return lines.join(QStringLiteral("\r\n\r\n"));
}

} // namespace mainmenu
