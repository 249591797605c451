/*
 * Exercises the login-user layer against the demo database. GetLoginUserInfo fills the g_ globals,
 * CheckAccount gives an account's user code or 0, LogInAccount logs in or refuses, and a plain
 * stored password is rewritten as a digest at its first right check. Each database test opens its
 * own demo data, connects the session and, where it checks, expects that no message box was
 * recorded along the way.
 */
#include "shellsession.h"

#include "platform/passworddigest.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

// A store user's row fills every global, including the office codes, the rates and the customer
// number; the next read then overwrites them with a branch user's values.
TEST(LoginUser, StateOfEachKindOfUser)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));

    GetLoginUserInfo("GANGNAM");
    EXPECT_EQ(g_iUserCode, 4);
    EXPECT_EQ(g_sUserName, q("최지은"));
    EXPECT_EQ(g_sPrintHeadLeft, q("최지은"));
    EXPECT_EQ(g_iLOfficeCode, 2);
    EXPECT_EQ(g_iOfficeCode, 2);
    EXPECT_EQ(g_sOfficeMCode, "010001");
    EXPECT_EQ(g_sLOfficeMCode, "000001");
    // The rates are doubles, so EXPECT_DOUBLE_EQ compares them within rounding instead of bit for
    // bit.
    EXPECT_DOUBLE_EQ(g_dORate, 0.06);
    EXPECT_DOUBLE_EQ(g_dCRate, 0.04);
    EXPECT_DOUBLE_EQ(g_dNCRate, 0.04);
    EXPECT_EQ(g_sCustNo, "7001000101");

    // A branch user takes the placeholder store's values.
    GetLoginUserInfo("SEOUL");
    EXPECT_EQ(g_iUserCode, 2);
    EXPECT_EQ(g_iOfficeCode, 1);
    EXPECT_EQ(g_iLOfficeCode, 2);
    // The expected mcode is read from the office row with code 1 rather than written out, so the
    // check follows whatever the demo data holds there.
    EXPECT_EQ(g_sOfficeMCode, db.value("SELECT mcode FROM office WHERE code = 1").constData());

    // No row changes nothing; a quote in the id is only text.
    GetLoginUserInfo("NOBODY");
    GetLoginUserInfo("' OR '1'='1");
    // Neither read matched a row, so the globals still hold SEOUL's values from before: code 2 and
    // its name.
    EXPECT_EQ(g_iUserCode, 2);
    EXPECT_EQ(g_sUserName, q("김영수"));
    EXPECT_TRUE(session.boxes->shown.isEmpty()) << session.boxes->lastText().toStdString();
}

// IsAdminLogin reads g_sLoginID, and only the exact "ADMIN" counts; lower case, a trailing space
// and an empty id all fail.
TEST(LoginUser, AdminTestAndKindNames)
{
    const struct {
        const char *id;
        bool admin;
    } ids[] = {{"ADMIN", true}, {"admin", false}, {"ADMIN ", false}, {"", false}, {"SEOUL", false}};
    for (const auto &c : ids) {
        g_sLoginID = c.id;
        EXPECT_EQ(IsAdminLogin(), c.admin) << c.id;
    }
    // Cleared so that no login id is left in the global after the loop.
    g_sLoginID.clear();
    EXPECT_EQ(GetUserKindName(0), q("지사사용자"));
    EXPECT_EQ(GetUserKindName(1), q("가맹점사용자"));
    // Kinds other than 0 and 1, negative ones included, give an empty name.
    EXPECT_EQ(GetUserKindName(2), "");
    EXPECT_EQ(GetUserKindName(-1), "");
}

// BothUpper matches "seoul" to SEOUL, and ColumnAsIs matches it too in the demo data. The password
// is compared case-sensitively, so SEOUL1234 gives 0. Once MAPO's value is plain, its old password
// mapo1234 no longer works.
TEST(LoginUser, AccountCheckOnEveryPath)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));
    // An older installation's plain password still logs in.
    ASSERT_TRUE(db.exec("UPDATE local_user SET loginpwd = 'mapo-plain' WHERE loginid = 'MAPO'"));

    const struct {
        const char *id;
        const char *password;
        LoginIdMatch match;
        int code;
    } cases[] = {
        {"ADMIN", "", LoginIdMatch::BothUpper, 1},
        {"ADMIN", "x", LoginIdMatch::BothUpper, 0},
        {"SEOUL", "seoul1234", LoginIdMatch::BothUpper, 2},
        {"seoul", "seoul1234", LoginIdMatch::BothUpper, 2},
        {"seoul", "seoul1234", LoginIdMatch::ColumnAsIs, 2},
        {"SEOUL", "SEOUL1234", LoginIdMatch::BothUpper, 0},
        {"SEOUL", "", LoginIdMatch::BothUpper, 0},
        {"GANGNAM", "gangnam1234", LoginIdMatch::ColumnAsIs, 4},
        {"MAPO", "mapo-plain", LoginIdMatch::BothUpper, 5},
        {"MAPO", "mapo1234", LoginIdMatch::BothUpper, 0},
        {"NOBODY", "", LoginIdMatch::BothUpper, 0},
        {"' OR '1'='1", "", LoginIdMatch::BothUpper, 0},
        {"ADMIN' -- ", "", LoginIdMatch::ColumnAsIs, 0},
    };
    // The id and password are printed with any failing case.
    for (const auto &c : cases)
        EXPECT_EQ(CheckAccount(c.id, c.password, c.match), c.code) << c.id << " / " << c.password;
    EXPECT_TRUE(session.boxes->shown.isEmpty()) << session.boxes->lastText().toStdString();
}

// An older installation's plain password logs in once more as it is, and is
// kept as a digest from then on; a wrong password changes nothing.
TEST(LoginUser, PlainPasswordBecomesADigestAtItsLogin)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));
    // The doubled quote stores it's-plain, so the rewrite to a digest has to carry a quote through
    // its own statement.
    ASSERT_TRUE(db.exec("UPDATE local_user SET loginpwd = 'it''s-plain' WHERE loginid = 'MAPO'"));
    ASSERT_TRUE(db.exec("UPDATE local_user SET loginpwd = 'busan-plain' WHERE loginid = 'BUSAN'"));
    const auto stored = [&db](const char *id) {
        return QString::fromUtf8(db.value(QByteArray("SELECT loginpwd FROM local_user WHERE loginid = '") + id + "'"));
    };

    // A wrong password leaves the plain value exactly as it was.
    EXPECT_EQ(CheckAccount("MAPO", "wrong", LoginIdMatch::BothUpper), 0);
    EXPECT_EQ(stored("MAPO"), "it's-plain");

    // A lower-case id with BothUpper still finds MAPO, and the right password rewrites the stored
    // value as a digest that verify accepts.
    EXPECT_EQ(LogInAccount("mapo", "it's-plain", LoginIdMatch::BothUpper), LoginOutcome::LoggedIn);
    const QString digest = stored("MAPO");
    EXPECT_TRUE(platform::password::isDigest(digest)) << digest.toStdString();
    EXPECT_TRUE(platform::password::verify("it's-plain", digest));
    // The digest logs in; the old value read as plain text no longer does.
    EXPECT_EQ(CheckAccount("MAPO", "it's-plain", LoginIdMatch::BothUpper), 5);
    // Giving the digest itself as the password fails, so the stored value is no longer compared as
    // plain text.
    EXPECT_EQ(CheckAccount("MAPO", digest, LoginIdMatch::BothUpper), 0);
    // The right check on the line above did not rewrite an existing digest.
    EXPECT_EQ(stored("MAPO"), digest) << "a digest is not digested again";

    // The re-login path replaces it too; other accounts are left alone.
    EXPECT_EQ(CheckAccount("busan", "busan-plain", LoginIdMatch::ColumnAsIs), 3);
    EXPECT_TRUE(platform::password::isDigest(stored("BUSAN")));
    // SEOUL was never logged in here, so its digest comes from the demo data itself.
    EXPECT_TRUE(platform::password::isDigest(stored("SEOUL")));
    // ADMIN logs in with an empty password, yet its value stays empty instead of becoming a digest
    // of "".
    EXPECT_EQ(stored("ADMIN"), "") << "an account without a password keeps none";
    EXPECT_EQ(CheckAccount("ADMIN", "", LoginIdMatch::BothUpper), 1);
    EXPECT_EQ(stored("ADMIN"), "");
    EXPECT_TRUE(session.boxes->shown.isEmpty()) << session.boxes->lastText().toStdString();
}

TEST(LoginUser, RolePanelCaptionsAndLoginIds)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));
    // Each caption is a name followed by its mcode in brackets; for code 999 no row is found and
    // only the brackets remain.
    EXPECT_EQ(BranchCaption(2), q("서울지사(000001)"));
    EXPECT_EQ(StoreCaption(3), q("마포점(010002)"));
    EXPECT_EQ(StoreCaption(999), "()") << "a missing row leaves the brackets";
    // The ids come back in alphabetical order.
    EXPECT_EQ(LoginIdList().join(','), "ADMIN,BUSAN,GANGNAM,HAEUNDAE,MAPO,SEOUL");
}

TEST(LoginUser, LoginSwitchesStateOrLeavesNobodysRights)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));
    // An account whose store is gone: its password is right, its state unreadable.
    const QByteArray digest = platform::password::makeDigest("lost1234").toUtf8();
    // LOST points at c_office 99. Its password checks out, but reading its state finds nothing to
    // join.
    ASSERT_TRUE(db.exec("INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, "
                        "local_name) VALUES (7, '000006', 1, 99, 2, 'LOST', '" + digest + "', 'x')"));

    ASSERT_EQ(LogInAccount("GANGNAM", "gangnam1234", LoginIdMatch::BothUpper), LoginOutcome::LoggedIn);
    EXPECT_EQ(g_iUserCode, 4);
    EXPECT_EQ(g_iOfficeCode, 2);

    // A wrong password leaves the current user as they are.
    EXPECT_EQ(LogInAccount("ADMIN", "nope", LoginIdMatch::BothUpper), LoginOutcome::Refused);
    // A refusal for a wrong password leaves the current user's state untouched.
    EXPECT_EQ(g_iUserCode, 4);

    g_sLoginID = "GANGNAM";
    // A right password whose state cannot be read is refused too. Unlike a wrong password, it
    // clears every state global, including the login id set just before.
    EXPECT_EQ(LogInAccount("LOST", "lost1234", LoginIdMatch::BothUpper), LoginOutcome::Refused);
    EXPECT_EQ(g_iUserCode, 0);
    EXPECT_EQ(g_iOfficeCode, 0);
    EXPECT_EQ(g_iLOfficeCode, 0);
    EXPECT_EQ(g_sUserName, "");
    EXPECT_EQ(g_sLoginID, "");
    EXPECT_DOUBLE_EQ(g_dCRate, 0);
}

// IsEmptyPassword is true for an empty stored value (in either case of the id), for a digest of ""
// and for an id with no row, and false for a real password.
TEST(LoginUser, EmptyPasswordAccounts)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ASSERT_TRUE(ShellSession::connect(db));
    const QByteArray emptyDigest = platform::password::makeDigest("").toUtf8();
    ASSERT_TRUE(db.exec("UPDATE local_user SET loginpwd = '" + emptyDigest + "' WHERE loginid = 'BUSAN'"));

    EXPECT_TRUE(IsEmptyPassword("ADMIN"));
    EXPECT_TRUE(IsEmptyPassword("admin"));
    EXPECT_TRUE(IsEmptyPassword("BUSAN"));
    EXPECT_TRUE(IsEmptyPassword("NOBODY"));
    EXPECT_FALSE(IsEmptyPassword("SEOUL"));
    EXPECT_EQ(CheckAccount("BUSAN", "", LoginIdMatch::BothUpper), 3);
}
