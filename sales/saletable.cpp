#include "sales/saletable.h"

#include "common/bytetext.h"
#include "common/numberformat.h"
#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <QStringList>

#include <optional>

namespace {

QString sqlNum(double v)
{
    return SQLNumber(v);
}

// The order field's number as the list filter reads it: its leading digits
// (a sign allowed), 0 when it has none.
qint64 leadingWholeNumber(const QString &s)
{
    const QString t = s.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digitsFrom = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    // Longer than any key: no sale has it.
    if (i == digitsFrom || i - digitsFrom > 15)
        return 0;
    return t.left(i).toLongLong();
}

// The statements of a new sale and of a new line. Typed text (the order
// phone) goes in by concatenation: a "%" in it is never read by a later arg.
QString headInsert(const QString &date, const QString &time, int office, int customer, const QString &nowtel)
{
    return QStringLiteral("INSERT INTO t_sale (mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, "
                          "spoint, updatechk) VALUES (")
           + QStringList{SQLText(date), SQLText(time), QString::number(office), QString::number(customer),
                         SQLText(nowtel), QStringLiteral("''"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("0"), SQLText(GetNowStamp())}
                 .join(QStringLiteral(", "))
           + QLatin1Char(')');
}

// The order (t_sale s) as a change of its lines reads it, locked shared
// (LOCK IN SHARE MODE): a payment sums the lines under the order's lock, so
// the two wait for each other, and a change finds the order unpaid or
// changes nothing. A read, never a write of the row: its triggers move the
// store's account, which the store's other tills wait on.
QString unpaidOrder(int saleCode)
{
    return QStringLiteral("s.code = ") + QString::number(saleCode)
           + QStringLiteral(" AND s.mcash = 0 AND s.upoint = 0 AND s.spoint = 0");
}

// A change of a line sent alone, as one statement (no round trip more)
// that runs a transaction of its own: the order's row locked first, the
// line changed only while the order is unpaid; a failure rolls it back
// before it is told. Its count of changed rows is the line's. A server that
// logs statements logs the change alone (one statement that reads t_sale
// to write t_saledetail it would log as unsafe).
QString changeOfUnpaidOrder(int saleCode, const QString &change)
{
    return QStringLiteral("BEGIN NOT ATOMIC DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END; "
                          "START TRANSACTION; IF EXISTS (SELECT 1 FROM t_sale s WHERE ")
           + unpaidOrder(saleCode) + QStringLiteral(" LOCK IN SHARE MODE) THEN ") + change
           + QStringLiteral("; END IF; COMMIT; END");
}

QString lineInsert(int saleCode, int productCode, double price)
{
    return QStringLiteral("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) "
                          "VALUES (%1, %2, %3, %4, 1, %5, '', %6)")
        .arg(SQLText(GetTimeStr()), QString::number(saleCode), QString::number(productCode), sqlNum(price),
             sqlNum(price), SQLText(GetNowStamp()));
}

} // namespace

std::vector<SaleListRow> SaleTable::dayList(const QString &date, const QString &orderFilter, int customerCode,
                                            bool *failed) const
{
    QString sql = QStringLiteral("SELECT s.mdate, s.mtime, s.nowtel, c.name, SUM(d.mamount) AS amount, s.bigo, "
                                 "s.mcash, s.upoint, s.spoint, s.code, c.code AS ccode "
                                 "FROM t_sale s INNER JOIN t_customer c ON c.code = s.c_customer "
                                 "INNER JOIN t_saledetail d ON d.c_sale = s.code "
                                 "WHERE s.c_office = %1 AND s.mdate = %2 AND s.code <> 1")
                      .arg(m_officeCode)
                      .arg(SQLText(date));
    if (!orderFilter.isEmpty())
        sql += QStringLiteral(" AND s.code = %1").arg(leadingWholeNumber(orderFilter));
    if (customerCode > 1)
        sql += QStringLiteral(" AND s.c_customer = %1").arg(customerCode);
    sql += QStringLiteral(" GROUP BY s.code, s.mdate, s.mtime, s.nowtel, c.name, s.bigo, s.mcash, s.upoint, s.spoint, "
                          "c.code ORDER BY s.mdate, s.mtime, s.code");

    std::vector<SaleListRow> rows;
    RecordsetPtr rs;
    const int found = OpenRecordset(rs, sql);
    if (failed)
        *failed = found < 0;
    if (found > 0) {
        const int count = rs->RecordCount();
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            SaleListRow row;
            row.mdate = rs->Value(r, 0);
            row.mtime = rs->Value(r, 1);
            row.nowtel = rs->Value(r, 2);
            row.custName = rs->Value(r, 3);
            row.amount = LeadingNumber(rs->Value(r, 4));
            row.bigo = rs->Value(r, 5);
            row.mcash = LeadingNumber(rs->Value(r, 6));
            row.upoint = LeadingNumber(rs->Value(r, 7));
            row.spoint = LeadingNumber(rs->Value(r, 8));
            row.code = rs->Value(r, 9).toInt();
            row.custCode = rs->Value(r, 10).toInt();
            rows.push_back(std::move(row));
        }
    }
    CloseRS(rs);
    return rows;
}

std::vector<SaleLineRow> SaleTable::lines(int saleCode, bool *failed)
{
    const QString sql = QStringLiteral("SELECT p.mname, d.qnt, d.sprice, d.mamount, d.code, d.c_product "
                                       "FROM t_saledetail d INNER JOIN t_product p ON p.code = d.c_product "
                                       "WHERE d.c_sale = %1 ORDER BY d.mtime, d.code")
                            .arg(saleCode);
    std::vector<SaleLineRow> rows;
    RecordsetPtr rs;
    const int found = OpenRecordset(rs, sql);
    if (failed)
        *failed = found < 0;
    if (found > 0) {
        const int count = rs->RecordCount();
        for (int r = 0; r < count; ++r) {
            SaleLineRow row;
            row.mname = rs->Value(r, 0);
            row.qnt = LeadingNumber(rs->Value(r, 1));
            row.sprice = LeadingNumber(rs->Value(r, 2));
            row.mamount = LeadingNumber(rs->Value(r, 3));
            row.lineCode = rs->Value(r, 4).toInt();
            row.productCode = rs->Value(r, 5).toInt();
            rows.push_back(std::move(row));
        }
    }
    CloseRS(rs);
    return rows;
}

std::vector<SaleButton> SaleTable::classButtons() const
{
    std::vector<SaleButton> buttons;
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT mname, code FROM t_prodclass WHERE c_office = %1 "
                                         "ORDER BY code LIMIT 0, 4")
                              .arg(m_officeCode))
        > 0) {
        for (int r = 0; r < rs->RecordCount(); ++r)
            buttons.push_back({rs->Value(r, 0), rs->Value(r, 1).toInt()});
    }
    CloseRS(rs);
    return buttons;
}

std::vector<SaleButton> SaleTable::productButtons(int classCode) const
{
    std::vector<SaleButton> buttons;
    RecordsetPtr rs;
    // Only this store's products: the placeholder class is everyone's.
    if (OpenRecordset(rs, QStringLiteral("SELECT mname, norm, code, sprice FROM t_product "
                                         "WHERE c_prodclass = %1 AND c_office = %2 ORDER BY code LIMIT 0, 20")
                              .arg(classCode)
                              .arg(m_officeCode))
        > 0) {
        for (int r = 0; r < rs->RecordCount(); ++r)
            buttons.push_back({ProductCaption(rs->Value(r, 0), rs->Value(r, 1), LeadingNumber(rs->Value(r, 3))),
                               rs->Value(r, 2).toInt()});
    }
    CloseRS(rs);
    return buttons;
}

bool SaleTable::readCustomer(int code, SaleCustomerCard *card, bool *failed)
{
    RecordsetPtr rs;
    const int n = OpenRecordset(rs, QStringLiteral("SELECT name, mcode, hp, tel1, tel2, tel3, addr1, addr2, addr21, "
                                                   "addr22, hid, cardid, bigo, code, actualpoint FROM t_customer "
                                                   "WHERE code = %1")
                                        .arg(code));
    if (failed)
        *failed = n < 0;
    const bool found = n > 0;
    if (found) {
        card->name = rs->Value(0, 0);
        card->mcode = rs->Value(0, 1);
        card->hp = rs->Value(0, 2);
        card->tel1 = rs->Value(0, 3);
        card->tel2 = rs->Value(0, 4);
        card->tel3 = rs->Value(0, 5);
        card->addr1 = rs->Value(0, 6);
        card->addr2 = rs->Value(0, 7);
        card->addr21 = rs->Value(0, 8);
        card->addr22 = rs->Value(0, 9);
        card->hid = rs->Value(0, 10);
        card->cardid = rs->Value(0, 11);
        card->bigo = rs->Value(0, 12);
        card->code = rs->Value(0, 13).toInt();
        card->actualpoint = LeadingNumber(rs->Value(0, 14));
    }
    CloseRS(rs);
    return found;
}

QString SaleTable::customerName(int code)
{
    return GetSQLValue(QStringLiteral("SELECT name FROM t_customer WHERE code = %1").arg(code));
}

double SaleTable::justPoint() const
{
    return LeadingNumber(GetSQLValue(QStringLiteral("SELECT justpoint FROM office WHERE code = %1").arg(m_officeCode)));
}

int SaleTable::insertHead(int customerCode, const QString &nowtel, QString *mdate, QString *mtime,
                          bool *customerGone) const
{
    return openSale(customerCode, nowtel, 0, mdate, mtime, customerGone).saleCode;
}

SaleOpened SaleTable::openSale(int customerCode, const QString &nowtel, int productCode, QString *mdate,
                               QString *mtime, bool *customerGone) const
{
    SaleOpened opened;
    bool missing = false;
    std::optional<ReferredRow> gone;
    std::optional<LostCommit> lost;
    // The customer's and the product's rows hold up no till of the store:
    // the first try waits for them as the server does; a deadlock the
    // server broke is tried again, holding nothing meanwhile.
    const bool ended = RetriedWhileHeld([&] {
        opened = SaleOpened();
        missing = false;
        gone.reset();
        lost.reset();
        // Dated when it is stored.
        const QString date = GetDateStr(0);
        const QString time = GetTimeStr();
        if (mdate)
            *mdate = date;
        if (mtime)
            *mtime = time;
        std::optional<DbTransaction> tx;
        try {
            tx.emplace(DbTransaction::Contended);
            // Customer, then product (shared, as every new line takes it):
            // the lock order of every scope.
            missing = !LockCustomerRow(customerCode);
            if (!missing && productCode != 0)
                gone = LockReferredRows({{QStringLiteral("t_product"), productCode, QStringLiteral("상품")}});
            if (!missing && !gone && ExecSQL(headInsert(date, time, m_officeCode, customerCode, nowtel)) > 0) {
                const int sale = GetInsertID();
                tx->keptIf(KeptIfRowExists(QStringLiteral("t_sale"), sale));
                SaleLineChange line;
                if (productCode != 0) {
                    line.price = productPrice(productCode);
                    line.qnt = 1;
                    line.amount = line.price;
                    if (ExecSQL(lineInsert(sale, productCode, line.price)) > 0) {
                        line.lineCode = GetInsertID();
                        line.stored = true;
                    }
                }
                if ((productCode == 0 || line.stored) && tx->commit()) {
                    opened.saleCode = sale;
                    opened.line = line;
                }
                lost = tx->lostCommit();
            }
        } catch (const DbError &) {
            // The failed read has shown its box, or a lock conflict ended the scope: nothing stored.
        }
        if (!tx)
            return false;
        tx->rollback();
        return tx->lockConflict();
    });
    opened.lockConflict = !ended;
    if (customerGone)
        *customerGone = missing;
    if (gone)
        throw ReferredRowGone(gone->what);
    if (lost)
        throw CommitAnswerLost(*lost);
    return opened;
}

bool SaleTable::exists(int saleCode)
{
    return !GetSQLValue(QStringLiteral("SELECT code FROM t_sale WHERE code = %1").arg(saleCode)).isEmpty();
}

double SaleTable::productPrice(int productCode)
{
    return LeadingNumber(GetSQLValue(QStringLiteral("SELECT sprice FROM t_product WHERE code = %1").arg(productCode)));
}

QString SaleTable::productName(int productCode)
{
    return GetSQLValue(QStringLiteral("SELECT mname FROM t_product WHERE code = %1").arg(productCode));
}

SaleLineChange SaleTable::changeLine(int saleCode, int lineCode, int productCode, double currentQnt, int step)
{
    SaleLineChange change;
    change.lineCode = lineCode;
    const bool insert = lineCode == 0;
    // Taking one off a line that does not exist has nothing to change.
    if (insert && step < 0)
        return change;
    change.price = productPrice(productCode);
    change.qnt = insert ? 1 : currentQnt + step;
    if (change.qnt < 0)
        change.qnt = 0;
    change.amount = change.price * change.qnt;

    QString sql;
    if (insert) {
        sql = lineInsert(saleCode, productCode, change.price);
    } else if (change.qnt != 0) {
        sql = QStringLiteral("UPDATE t_saledetail SET mtime = %1, c_sale = %2, c_product = %3, sprice = %4, qnt = %5, "
                             "mamount = %6, bigo = '', updatechk = %7 WHERE code = %8")
                  .arg(SQLText(GetTimeStr()), QString::number(saleCode), QString::number(productCode),
                       sqlNum(change.price), sqlNum(change.qnt), sqlNum(change.amount), SQLText(GetNowStamp()),
                       QString::number(lineCode));
    } else {
        sql = QStringLiteral("DELETE FROM t_saledetail WHERE code = %1").arg(lineCode);
    }
    if (!insert) {
        // The line refers to its product already: a delete counts it.
        const std::optional<int> rows = ExecSQLAnswered(changeOfUnpaidOrder(saleCode, sql));
        change.answerLost = !rows;
        change.stored = rows && *rows > 0;
        return change;
    }
    int newLine = 0;
    bool productGone = false;
    change.stored = WriteReferring({}, [&] {
        // The product (shared, as every new line takes it) and the order,
        // in the lock order and in one read: no round trip more.
        productGone = false;
        RecordsetPtr rs;
        const int found = OpenRecordset(rs, QStringLiteral("SELECT p.code, s.code FROM t_product p LEFT JOIN t_sale s ON ")
                                                + unpaidOrder(saleCode) + QStringLiteral(" WHERE p.code = ")
                                                + QString::number(productCode) + QStringLiteral(" LOCK IN SHARE MODE"));
        productGone = found == 0;
        const bool unpaid = found > 0 && !rs->Fields(1).isEmpty();
        CloseRS(rs);
        if (!unpaid)
            return 0;
        const int rows = ExecSQL(sql);
        if (rows > 0) {
            newLine = GetInsertID();
            DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t_saledetail"), newLine));
        }
        return rows;
    }) > 0;
    if (productGone)
        throw ReferredRowGone(QStringLiteral("상품"));
    if (change.stored)
        change.lineCode = newLine;
    return change;
}

bool SaleTable::copyDeliveryAddress(int saleCode, bool *lockConflict)
{
    bool done = false;
    std::optional<LostCommit> lost;
    // The customer and the sale are the till's own: each try waits for
    // them as long as for any row, holding no store; a table another holds
    // is tried again within that wait.
    const TillTryEnd end = RetryTillTry([&] {
        TillTry t;
        lost.reset();
        const std::optional<LockedSale> owners = TillPeekSaleOwners(saleCode, &t.heldUp);
        if (!owners)
            return t;
        const int customer = owners->customer;
        DbTransaction tx(DbTransaction::Contended);
        try {
            // The customer's row before the sale's, as every scope locks them.
            if (customer > 0)
                LockCustomerRow(customer);
            LockSaleRow(saleCode);
            // Read under the locks and written as values: an UPDATE over both
            // tables is logged as unsafe by a server that logs statements.
            RecordsetPtr rs;
            const int rows = OpenRecordset(rs, QStringLiteral("SELECT c.code, c.zipcode, c.addr1, c.addr2, c.zipcode2, "
                                                              "c.addr21, c.addr22 FROM t_sale s INNER JOIN t_customer c "
                                                              "ON c.code = s.c_customer WHERE s.code = %1 AND "
                                                              "s.zipcode = '' AND s.addr1 = '' AND s.addr2 = ''")
                                                   .arg(saleCode));
            if (rows < 0)
                throw DbError(DbError::ObjectNotSet, QStringLiteral("copyDeliveryAddress"), QString());
            // No row: the sale has an address already (or no customer).
            if (rows > 0) {
                const QString owner = rs->Fields(0);
                QString address[6];
                for (int i = 0; i < 6; ++i)
                    address[i] = rs->Fields(i + 1);
                CloseRS(rs);
                const bool second = !address[3].isEmpty() || !address[4].isEmpty() || !address[5].isEmpty();
                const int from = second ? 3 : 0;
                const QStringList columns{QStringLiteral("zipcode"), QStringLiteral("addr1"), QStringLiteral("addr2")};
                const QStringList values{SQLText(address[from]), SQLText(address[from + 1]),
                                         SQLText(address[from + 2])};
                const int copied = ExecSQL(QStringLiteral("UPDATE t_sale SET ") + SqlAssignments(columns, values)
                                           + QStringLiteral(" WHERE code = ") + QString::number(saleCode));
                tx.keptIf(KeptIfRowHolds(QStringLiteral("t_sale"), saleCode, columns, values));
                // The second address is used up by the sale it went to.
                if (copied > 0 && second)
                    ExecSQL(QStringLiteral("UPDATE t_customer SET zipcode2 = '', addr21 = '', addr22 = '' WHERE "
                                           "code = ")
                            + owner);
            }
            done = tx.commit();
            lost = tx.lostCommit();
        } catch (const DbError &) {
            // The failed read has shown its box (or the lock conflict is told below).
        }
        tx.rollback();
        t.heldUp = tx.lockConflict();
        return t;
    });
    if (lockConflict)
        *lockConflict = end == TillTryEnd::LockConflict;
    if (lost)
        throw CommitAnswerLost(*lost);
    return done;
}

int SaleTable::deleteSale(int saleCode, bool *lockConflict)
{
    int kept = 0;
    std::optional<LostCommit> lost;
    const TillTryEnd end = RetryTillTry([&] {
        TillTry t;
        lost.reset();
        // Whose rows to lock, read before the scope: neither ever changes.
        const std::optional<LockedSale> owners = TillPeekSaleOwners(saleCode, &t.heldUp);
        if (!owners)
            return t;
        DbTransaction tx(DbTransaction::BackOffice);
        QString own; // the locking read of the till's own row being taken
        try {
            // Store, customer, sale, as the payment: the customer and the
            // sale held elsewhere let the store go at once.
            if (owners->office > 0)
                LockStoreRow(owners->office);
            if (owners->customer > 0) {
                own = CustomerRowLock(owners->customer);
                LockCustomerRow(owners->customer, nullptr, RowWait::AtOnce);
            }
            own = SaleRowLock(saleCode);
            const LockedSale sale = LockSaleRow(saleCode, RowWait::AtOnce);
            own.clear();
            const int deleted =
                sale.found ? ExecSQL(QStringLiteral("DELETE FROM t_sale WHERE code = %1").arg(saleCode)) : 0;
            if (deleted > 0) {
                ExecSQL(QStringLiteral("DELETE FROM t_saledetail WHERE c_sale = %1").arg(saleCode));
                tx.keptIf(KeptIfRowGone(QStringLiteral("t_sale"), saleCode));
                if ((sale.customer <= 0 || UpdateCustActualPoint(sale.customer)) && tx.commit())
                    kept = deleted;
                lost = tx.lostCommit();
            }
        } catch (const DbError &) {
            // The failed read has shown its box (once the scope is over), or
            // was a lock conflict; the caller's box (RecDelete's) follows for
            // a real failure, after the scope's locks are gone.
            tx.rollback();
            if (!tx.lockConflict())
                throw;
        }
        tx.rollback();
        t.heldUp = tx.lockConflict();
        if (t.heldUp)
            t.ownRow = own;
        return t;
    });
    if (lockConflict)
        *lockConflict = end == TillTryEnd::LockConflict;
    if (lost)
        throw CommitAnswerLost(*lost);
    return kept;
}

QString SaleOrderNumber(int code)
{
    return QStringLiteral("%1").arg(code, 13, 10, QLatin1Char('0'));
}

QString ProductCaption(const QString &mname, const QString &norm, double sprice)
{
    // Qt's buttons break lines at "\n"; a carriage return would show as a blank.
    QString caption = mname;
    if (!norm.isEmpty())
        caption += QStringLiteral("\n(") + norm + QLatin1Char(')');
    return caption + QLatin1Char('\n') + FormatNum(sprice, 0, true, true);
}

QString StorePointCaption(double usable)
{
    return QStringLiteral("사용가능포인트: ") + LPad(FormatNum(usable, 0, true, true), 13, QStringLiteral(" "));
}
