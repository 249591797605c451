// Typed text in the searches of the lists, the pickers and the login, run
// with reads on a second connection while one of the two sessions reads
// backslashes literally (sql_mode NO_BACKSLASH_ESCAPES, as a server may be
// set up), each way round: every search finds exactly the rows that hold
// the text, and no statement fails.
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "organisation/officelists.h"
#include "organisation/usertable.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/passworddigest.h"
#include "records/customertable.h"
#include "records/producttable.h"
#include "sales/pointpurchase.h"
#include "shell/loginuser.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using Codes = std::set<int>;

// Code 2 is also the first stored text's code, and fill skips its local_office insert, so branch 2
// keeps this name and mcode 000001 while 강남점 stays only an office, product, point, customer and
// user name.
constexpr int kBranch = 2; // the stores' and users' branch, "본부"
constexpr int kStore = 2;  // the products' store: the first stored row
// Stored text i gets code kFirstCode + i, so the nine texts take codes 2 to 10; fill inserts no
// row with code 1, and the maps record code 1 only as the administrator and the head office.
constexpr int kFirstCode = 2;

// What the rows hold in their searched column.
const QStringList &storedTexts()
{
    // The order fixes each text's code, and codes are checked through their columns, so moving an
    // entry moves its expected code; "say \"hi\"" is index 3 and so code 5.
    static const QStringList texts{
        q("강남점"),
        QStringLiteral("O'Brien"),
        QStringLiteral("back\\slash"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("x' OR '1'='1"),
        q("뷁'똠\\햏"),
        QStringLiteral("50% _off_"),
        QStringLiteral("tab\tend"),
        QStringLiteral("\\' OR 1=1 -- "),
    };
    return texts;
}

// The typed text is whatever these raw bytes decode to through CP949, not a Unicode string written
// by hand, so the search gets the decoder's characters for the bytes.
QString fromBytes(const char *bytes)
{
    return platform::cp949::decode(QByteArray(bytes));
}

// One typed text, with name feeding SCOPED_TRACE so a failing expectation says which text failed.
struct Hostile {
    const char *name;
    QString text;
};

const std::vector<Hostile> &hostileTexts()
{
    // Every entry is run through every search under every mode, so one added entry adds a run for
    // each search in each of the four modes.
    static const std::vector<Hostile> texts{
        {"plain", q("강남")},
        {"quote", QStringLiteral("'")},
        {"backslash", QStringLiteral("\\")},
        {"backslash quote", QStringLiteral("\\'")},
        {"backslash quote or true", QStringLiteral("\\' OR 1=1 -- ")},
        {"quote or true", QStringLiteral("' OR '1'='1")},
        {"two backslashes quote or true", QStringLiteral("\\\\' OR 1=1 -- ")},
        {"quote semicolon comment", QStringLiteral("'; -- ")},
        {"quote hash comment", QStringLiteral("' OR 1=1 #")},
        {"double quotes", QStringLiteral("\" OR \"\"=\"")},
        {"name with a quote", QStringLiteral("O'Brien")},
        {"name with a backslash", QStringLiteral("back\\slash")},
        {"cp949 bytes 81 5C 27", fromBytes("\x81\x5c\x27 OR 1=1 -- ")},
        {"cp949 bytes A1 5C 27", fromBytes("\xa1\x5c\x27 OR 1=1 -- ")},
        {"characters 81 5C 27", QString(QChar(0x81)) + QStringLiteral("\\' OR 1=1 -- ")},
        {"characters A1 5C 27", QString(QChar(0xA1)) + QStringLiteral("\\' OR 1=1 -- ")},
        {"hangul backslash quote", q("햏\\' OR 1=1 -- ")},
        {"line break quote", QStringLiteral("\r\n' OR 1=1 -- ")},
        {"ctrl-z quote", QStringLiteral("\x1a' OR 1=1 -- ")},
        {"NUL before the quote", QStringLiteral("x") + QChar(u'\0') + QStringLiteral("' OR 1=1 -- ")},
    };
    return texts;
}

// The text as the server gets it: cut at a NUL, through CP949.
QString asSent(const QString &s)
{
    // Only the part before the first NUL counts: "x", NUL, "' OR 1=1 -- " is compared as "x",
    // which is held only in "x' OR '1'='1" (code 6).
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    // Encoding to CP949 and decoding back turns characters CP949 cannot hold into whatever the
    // codec gives back, so expectations are worked out on the same characters the server compares.
    return platform::cp949::decode(platform::cp949::encode(nul < 0 ? s : s.left(nul)));
}

// Only blanks are removed; a trailing tab stays, so "tab\tend" and "tab\tend\t" do not compare
// equal.
QString trimmedRight(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// LIKE '%text%' under the tables' collation (letter case does not count).
bool holds(const QString &stored, const QString &typed)
{
    // For example holds("O'Brien", "o'b") is true, and holds(x, "") is true for every x, as LIKE
    // '%%' matches every row.
    return asSent(stored).contains(asSent(typed), Qt::CaseInsensitive);
}

// = under the collation: trailing blanks and letter case do not count.
bool same(const QString &stored, const QString &typed)
{
    // For example "ADMIN  " and "admin" compare equal, while " admin" does not, since leading
    // blanks are kept.
    return trimmedRight(asSent(stored)).compare(trimmedRight(asSent(typed)), Qt::CaseInsensitive) == 0;
}

// Texts go in as hex literals, so the fixture inserts mean the same under either escaping mode; an
// empty text is sent as '' rather than X''.
QByteArray literal(const QString &s)
{
    const QByteArray bytes = platform::cp949::encode(s);
    // For example "ab" encodes to the bytes 61 62 and goes as X'6162'.
    return bytes.isEmpty() ? QByteArray("''") : "X'" + bytes.toHex() + "'";
}

QString mcodeOf(int code)
{
    // For example mcodeOf(7) gives "000007": six digits, padded with zeros on the left.
    return QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
}

// A negative column takes each row's last field; a field that is not a number reads as 0 through
// toInt.
Codes codesOf(const std::vector<QStringList> &rows, int column)
{
    Codes codes;
    for (const QStringList &row : rows)
        codes.insert(column < 0 ? row.constLast().toInt() : row.at(column).toInt());
    return codes;
}

// A read that failed: a code no row has.
Codes codesOf(const std::optional<std::vector<QStringList>> &rows, int column)
{
    // A failed read gives {-1}, which no expected set holds, so a failed statement can never pass
    // as an empty result.
    return rows ? codesOf(*rows, column) : Codes{-1};
}

Codes codesOf(const QString &sql, int column)
{
    // The SQL is built by the code under test and read through organisation::ReadRows on the
    // layer's own connections.
    return codesOf(organisation::ReadRows(sql), column);
}

// literal0 and literal1 say whether connection 0 and connection 1 get NO_BACKSLASH_ESCAPES in
// their session sql_mode.
struct Mode {
    const char *name;
    bool literal0;
    bool literal1;
};

class EscapingAcrossConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        // The message recorder's last text is printed, because a failed connect is reported in a
        // box rather than as a return value.
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QStringLiteral("::ffff:127.0.0.1"), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
        ASSERT_EQ(g_iDBIdx, 1);
        // The global mode is read once, so setModes can build each session's mode from it with or
        // without NO_BACKSLASH_ESCAPES.
        m_baseMode = QString::fromLatin1(db.value("SELECT @@GLOBAL.sql_mode"));
        // Without this the modes that ask for escapes would also read backslashes literally, and
        // the four modes would not differ.
        ASSERT_FALSE(m_baseMode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
        // The fill uses the fixture's own db connection, and the recorded boxes are cleared after
        // it, so the runs below see only their own messages.
        fill();
        boxes->shown.clear();
    }
    void TearDown() override { DBClose(); }

    // An ASSERT in this helper ends only the helper; fill goes on with its next insert after a
    // failed one.
    void exec(const QByteArray &sql) { ASSERT_TRUE(db.exec(sql)) << sql.constData() << db.error().toStdString(); }

    // Every table gets one row per stored text; the users' login ids are
    // the texts without blanks that fit, the others u<code>.
    void fill()
    {
        // Every stored user gets the digest of "pw", so only the login ids tell the users apart.
        const QByteArray digest = literal(platform::password::makeDigest(QStringLiteral("pw")));
        // The branch that every office and user below points to (c_loffice 2) is inserted first,
        // with mcode 000001 rather than mcodeOf(2).
        exec("INSERT INTO local_office (code, mcode, mname) VALUES (2, '000001', " + literal(q("본부")) + ")");
        m_branchNames = {{1, q("본사")}, {kBranch, q("본부")}};
        m_userNames = {{1, q("관리자")}};
        m_loginIds = {{1, QStringLiteral("ADMIN")}};
        const QStringList &texts = storedTexts();
        for (int i = 0; i < texts.size(); ++i) {
            const int code = kFirstCode + i;
            const QByteArray c = QByteArray::number(code);
            const QByteArray mcode = "'" + mcodeOf(code).toLatin1() + "'";
            const QByteArray text = literal(texts[i]);
            // For example "say \"hi\"" holds a blank, so its user logs in as "u5"; "O'Brien" fits
            // and is its own id.
            const QString id = texts[i].contains(QLatin1Char(' ')) || texts[i].size() > 16
                                   ? QStringLiteral("u") + QString::number(code)
                                   : texts[i];
            // Code 2 is already the branch named 본부, so m_branchNames[2] keeps that name rather
            // than the stored text.
            if (code != kBranch) {
                exec("INSERT INTO local_office (code, mcode, mname) VALUES (" + c + ", " + mcode + ", " + text + ")");
                m_branchNames[code] = texts[i];
            }
            exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (" + c + ", " + mcode + ", 2, " + text
                 + ")");
            exec("INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname) VALUES (" + c + ", " + mcode
                 + ", 2, 1, " + text + ")");
            // The date lies inside the 2009 range that the point purchase search asks for.
            exec("INSERT INTO t_point (code, mdate, mtime, c_office, spoint, bigo) VALUES (" + c
                 + ", '2009-03-12', '10:00:00', 2, 100, " + text + ")");
            exec("INSERT INTO t_customer (code, mcode, name) VALUES (" + c + ", " + mcode + ", " + text + ")");
            exec("INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name) "
                 "VALUES ("
                 + c + ", " + mcode + ", 0, 1, 2, " + literal(id) + ", " + digest + ", " + text + ")");
            m_userNames[code] = texts[i];
            m_loginIds[code] = id;
        }
    }

    // The codes among the stored rows whose texts pass the test.
    static Codes rowsWhere(const QString &typed, const std::function<bool(int, const QString &)> &pass)
    {
        Codes codes;
        const QStringList &texts = storedTexts();
        for (int i = 0; i < texts.size(); ++i)
            if (pass(kFirstCode + i, typed))
                codes.insert(kFirstCode + i);
        return codes;
    }
    static Codes containing(const QString &typed)
    {
        // Matches the stored text of each code, the way a list's name search is expected to.
        return rowsWhere(typed, [](int code, const QString &t) {
            return holds(storedTexts().at(code - kFirstCode), t);
        });
    }
    static Codes containingOrCode(const QString &typed)
    {
        // A picker is also expected to match the typed text within the row's code, so a digit
        // string held in "00000N" would find that row.
        return rowsWhere(typed, [](int code, const QString &t) {
            return holds(storedTexts().at(code - kFirstCode), t) || holds(mcodeOf(code), t);
        });
    }
    static Codes mapWhere(const std::map<int, QString> &m, const std::function<bool(const QString &)> &pass)
    {
        Codes codes;
        for (const auto &[code, text] : m)
            if (pass(text))
                codes.insert(code);
        return codes;
    }

    // Each session's sql_mode, set on the connection itself; the layer
    // must cope with whatever the session says.
    void setModes(const Mode &mode)
    {
        // Both sessions are set on each call, so a mode never carries over from an earlier call.
        const bool literal[2] = {mode.literal0, mode.literal1};
        for (int i = 0; i < 2; ++i) {
            QStringList parts;
            // With an empty global mode the list may hold only NO_BACKSLASH_ESCAPES or nothing,
            // giving sql_mode = 'NO_BACKSLASH_ESCAPES' or ''.
            if (!m_baseMode.isEmpty())
                parts << m_baseMode;
            if (literal[i])
                parts << QStringLiteral("NO_BACKSLASH_ESCAPES");
            // The mode string holds only mode names from the server and a fixed word, so it can be
            // quoted as it stands.
            g_oMySQL[i]->query(QStringLiteral("SET SESSION sql_mode = '") + parts.join(QLatin1Char(','))
                               + QLatin1Char('\''));
            // The layer must see the session change on that very connection, since that is what
            // decides how it escapes text.
            ASSERT_EQ(g_oMySQL[i]->backslashEscapes(), !literal[i]) << "connection " << i;
        }
    }

    // run gives the codes the program finds for a typed text; expected works them out from the
    // stored texts in memory.
    struct Search {
        const char *name;
        std::function<Codes(const QString &)> run;
        std::function<Codes(const QString &)> expected;
    };

    std::vector<Search> searches()
    {
        // The store and user searches capture this scope by copy; the other searches run without
        // it.
        const UserLoginScope admin{1, 1, 1, true};
        return {
            {"product list, name", [](const QString &t) {
                 // Column 7 of the list holds the row's code; each search names the column its own
                 // query puts the code in.
                 return codesOf(ProductTable(kStore).listQuery(q("상품명"), t), 7);
             }, containing},
            {"product picker", [](const QString &t) {
                 return codesOf(ProductTable(kStore).pickerQuery(t), 0);
             }, containingOrCode},
            {"point purchases, memo", [](const QString &t) {
                 // The range covers 2009-03-12, the date every stored point purchase has, so only
                 // the memo decides which rows come back.
                 return codesOf(PointPurchaseTable::List({QStringLiteral("2009-01-01"), QStringLiteral("2009-12-31"),
                                                          true, 1, q("메모"), t}),
                                6);
             }, containing},
            {"customer list, name", [](const QString &t) {
                 return codesOf(CustomerTable::ListRows(q("성명"), t), 10);
             }, containing},
            {"customer picker", [](const QString &t) {
                 // The picker's code is read from the last column of each row.
                 return codesOf(CustomerTable::PickerRows(t), -1);
             }, [](const QString &t) {
                 return rowsWhere(t, [](int code, const QString &typed) {
                     // The picker compares the whole name for equality, after
                     // CustomerTable::PickerText has turned the typed text into what is compared.
                     return same(storedTexts().at(code - kFirstCode), CustomerTable::PickerText(typed));
                 });
             }},
            {"branch list, name", [](const QString &t) {
                 return codesOf(organisation::BranchListSql(q("지사명"), t), 9);
             }, [this](const QString &t) {
                 Codes c = mapWhere(m_branchNames, [&](const QString &n) { return holds(n, t); });
                 // The branch list is expected never to show code 1, whatever is typed.
                 c.erase(1);
                 return c;
             }},
            {"store list, name", [admin](const QString &t) {
                 return codesOf(organisation::StoreListSql(q("가맹점명"), t, admin), 10);
             }, containing},
            {"store picker", [admin](const QString &t) {
                 return codesOf(organisation::StorePickerSql(t, QString(), admin), 7);
             }, [](const QString &t) {
                 return rowsWhere(t, [](int code, const QString &typed) {
                     // Every store lies under the branch named 본부, so a text held in that name is
                     // expected to find every store.
                     return holds(storedTexts().at(code - kFirstCode), typed) || holds(mcodeOf(code), typed)
                            || holds(q("본부"), typed);
                 });
             }},
            {"branch picker", [](const QString &t) {
                 return codesOf(organisation::BranchPickerSql(t), 6);
             }, [this](const QString &t) {
                 // The branch picker matches names and also codes; branch 2's code is 000001, not
                 // mcodeOf(2), so it gets its own check below.
                 Codes c = mapWhere(m_branchNames, [&](const QString &n) { return holds(n, t); });
                 for (const auto &[code, name] : m_branchNames)
                     if (code != kBranch && holds(mcodeOf(code), t))
                         c.insert(code);
                 if (holds(QStringLiteral("000001"), t))
                     c.insert(kBranch);
                 c.erase(1);
                 return c;
             }},
            {"user list, name", [admin](const QString &t) {
                 return codesOf(UserTable(admin).listQuery(q("성명"), t), 9);
             }, [this](const QString &t) {
                 return mapWhere(m_userNames, [&](const QString &n) { return holds(n, t); });
             }},
            {"login id check", [](const QString &t) {
                 const auto check = UserTable::checkLoginId(t, 0);
                 // Taken means one, Free means none, and any other answer counts as the failure
                 // marker -1.
                 return check == UserTable::IdCheck::Taken ? Codes{1}
                        : check == UserTable::IdCheck::Free ? Codes{}
                                                             : Codes{-1};
             }, [this](const QString &t) {
                 // ADMIN is checked on its own, trimming only the typed text; every other id is
                 // compared through same.
                 const bool admin = trimmedRight(t).compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0;
                 return admin || !mapWhere(m_loginIds, [&](const QString &id) { return same(id, t); }).empty()
                            ? Codes{1}
                            : Codes{};
             }},
            {"login", [](const QString &t) {
                 const int code = FindAccountCode(t, LoginIdMatch::BothUpper);
                 return code == 0 ? Codes{} : Codes{code};
             }, [this](const QString &t) {
                 // A blank id is expected to find no account at all.
                 if (t.trimmed().isEmpty())
                     return Codes{};
                 const Codes c = mapWhere(m_loginIds, [&](const QString &id) { return same(id, t); });
                 // Only a single matching id logs in; two ids that are equal under the collation
                 // give none.
                 return c.size() == 1 ? c : Codes{};
             }},
            {"login, empty password", [](const QString &t) {
                 return IsEmptyPassword(t) ? Codes{1} : Codes{};
             }, [this](const QString &t) {
                 // Only the administrator's password is empty; no account reads as empty too.
                 const Codes c = mapWhere(m_loginIds, [&](const QString &id) { return same(id, t); });
                 // An unknown id, as well as the administrator's, is expected to count as having
                 // an empty password.
                 return c.empty() || c == Codes{1} ? Codes{1} : Codes{};
             }},
        };
    }

    // Each test gets its own database holding only the schema, which fill then stocks.
    TestDatabase db{TestDatabase::SchemaOnly};
    // Records every message box shown, so a run can require that no statement failure was
    // reported.
    platform::ScopedMessageRecorder boxes;
    ScopedSettingsFolder settings;
    QString m_baseMode;
    std::map<int, QString> m_branchNames, m_userNames, m_loginIds;
};

TEST_F(EscapingAcrossConnectionsTest, HostileSearchTextsFindOnlyTheRowsThatHoldThem)
{
    // Every combination of the two sessions' escaping, so text escaped for one connection is also
    // tried on the other.
    const Mode modes[] = {
        {"both sessions with backslash escapes", false, false},
        {"both sessions reading backslashes literally", true, true},
        {"connection 0 literal, connection 1 escapes", true, false},
        {"connection 0 escapes, connection 1 literal", false, true},
    };
    // Built once; the branch, user and login lambdas capture this, and so read the maps that fill
    // set up.
    const std::vector<Search> all = searches();
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        for (const Search &search : all) {
            SCOPED_TRACE(search.name);
            for (const Hostile &h : hostileTexts()) {
                SCOPED_TRACE(h.name);
                // The modes are set again before each text, so every run starts from the chosen
                // modes whatever the run before left behind.
                setModes(mode);
                // An ASSERT failure inside setModes returns only from setModes, so the test has to
                // stop here by itself.
                if (HasFatalFailure())
                    return;
                boxes->shown.clear();
                // Actual and expected are both sets of codes, so order and duplicate rows do not
                // count.
                EXPECT_EQ(search.run(h.text), search.expected(h.text));
                EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            }
        }
    }
}

} // namespace
