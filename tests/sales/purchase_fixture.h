#pragma once

// What the point-purchase tests share: the schema on a fresh database, boxes
// and notices recorded, the clock fixed at 2009-03-12 14:05:09, and
//
//   branches  서울지사 (2), 부산지사 (3)
//   stores    강남점 (2) and 마포점 (3) of 서울지사, 해운대점 (4) of 부산지사
//   purchases 1  2009-03-01 09:00:00 강남점   1,000 "초기 구매"
//             2  2009-03-05 10:00:00 해운대점 2,000 "10% 추가"
//             3  2009-03-12 11:00:00 마포점     500 "10x 추가"
//             4  2009-03-12 12:00:00 강남점     300 "a_b"
//             5  2009-02-28 08:00:00 강남점     700 "2월"
#include "salesdb_fixture.h"

class PurchaseDbTest : public SalesDbTest {
protected:
    static constexpr int kSeoul = 2;
    static constexpr int kBusan = 3;
    static constexpr int kGangnam = 2;
    static constexpr int kMapo = 3;
    static constexpr int kHaeundae = 4;

    PurchaseDbTest() : SalesDbTest(Reads::Connection0) {}

    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (HasFatalFailure())
            return;
        boxes->shown.clear();
        exec("INSERT INTO local_office (code, mcode, mname) VALUES (2, '000001', '" + k("서울지사") + "'), (3, '000002', '"
             + k("부산지사") + "')");
        exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 2, '" + k("강남점")
             + "'), (3, '010002', 2, '" + k("마포점") + "'), (4, '020001', 3, '" + k("해운대점") + "')");
        exec("INSERT INTO t_point (code, mdate, mtime, c_office, spoint, bigo) VALUES "
             "(1, '2009-03-01', '09:00:00', 2, 1000, '" + k("초기 구매") + "'), "
             "(2, '2009-03-05', '10:00:00', 4, 2000, '" + k("10% 추가") + "'), "
             "(3, '2009-03-12', '11:00:00', 3, 500, '" + k("10x 추가") + "'), "
             "(4, '2009-03-12', '12:00:00', 2, 300, 'a_b'), "
             "(5, '2009-02-28', '08:00:00', 2, 700, '" + k("2월") + "')");
    }

    // Logs in: "ADMIN", a branch user of branch, or a store user.
    static void login(const QString &id, int branch, int store)
    {
        g_sLoginID = id;
        g_iLOfficeCode = branch;
        g_iOfficeCode = store;
        g_sPrintHeadLeft = id;
    }

    // One stored purchase as text: "mdate mtime c_office spoint bigo".
    QString stored(int code)
    {
        const auto rows = db.rows("SELECT mdate, mtime, c_office, spoint, bigo FROM t_point WHERE code = "
                                  + QByteArray::number(code));
        if (rows.isEmpty())
            return QStringLiteral("(none)");
        QStringList parts;
        for (const QByteArray &field : rows.first())
            parts << platform::cp949::decode(field);
        return parts.join(QLatin1Char(' '));
    }
    int purchaseCount() { return db.value("SELECT COUNT(*) FROM t_point").toInt(); }
};
