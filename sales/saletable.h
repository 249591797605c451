#pragma once

#include <QString>

#include <vector>

// Every statement the order screen runs on t_sale and t_saledetail, and the
// reads behind its buttons and customer card, seen from one store (the
// user's, g_iOfficeCode in the window). Values go in escaped or as numbers;
// the database layer has shown its box for any failure by the time these
// return. Reads that fail raise DbError (from GetSQLValue) or give no rows.
struct SaleListRow {
    int code = 0;
    QString mdate;
    QString mtime;
    QString nowtel;
    QString custName;
    double amount = 0; // sum of the lines' mamount
    QString bigo;
    double mcash = 0;
    double upoint = 0;
    double spoint = 0;
    int custCode = 0;
};

struct SaleLineRow {
    QString mname;
    double qnt = 0;
    double sprice = 0;
    double mamount = 0;
    int lineCode = 0;
    int productCode = 0;
};

// A class or product button: its caption (not yet padded) and the code it holds.
struct SaleButton {
    QString caption;
    int code = 0;
};

// What the customer card shows of t_customer.
struct SaleCustomerCard {
    int code = 0;
    QString name, mcode, hp, tel1, tel2, tel3, addr1, addr2, addr21, addr22, hid, cardid, bigo;
    double actualpoint = 0;
    bool isMember() const { return !hid.isEmpty(); }
};

// The outcome of one line change (a click adds, -1 takes one off).
struct SaleLineChange {
    bool stored = false;  // the statement changed a row
    int lineCode = 0;     // the line's code (an insert's new one when stored)
    double qnt = 0;       // 0: the line is gone
    double price = 0;     // the product's price read now
    double amount = 0;    // price x qnt
    // The connection lost the answer to a change of a line there already:
    // nothing is told, and what is stored is to be read back.
    bool answerLost = false;
};

// A new sale with its first line.
struct SaleOpened {
    int saleCode = 0;    // 0: nothing was stored
    SaleLineChange line; // the first line (quantity 1) when stored
    bool lockConflict = false; // nothing stored: a row or table held elsewhere past the usual wait, no box
};

class SaleTable {
public:
    explicit SaleTable(int officeCode) : m_officeCode(officeCode) {}

    int officeCode() const { return m_officeCode; }

    // The day's list: this store's sales of the date that have lines, the
    // placeholder sale left out, ordered by date, time and code. orderFilter
    // (the order field) keeps the one sale its leading digits name (none:
    // sale 0, so nothing); customerCode > 1 keeps that customer's sales.
    // *failed (when given): the read failed, its box shown; no rows then.
    std::vector<SaleListRow> dayList(const QString &date, const QString &orderFilter, int customerCode,
                                     bool *failed = nullptr) const;
    // The lines of a sale, by mtime then code.
    // *failed as for dayList.
    static std::vector<SaleLineRow> lines(int saleCode, bool *failed = nullptr);

    // At most 4 classes of this store by code, and at most 20 of this
    // store's products of a class by code; product captions are made by
    // ProductCaption.
    std::vector<SaleButton> classButtons() const;
    std::vector<SaleButton> productButtons(int classCode) const;

    // The card's customer; false when there is no such row. *failed as
    // for dayList.
    static bool readCustomer(int code, SaleCustomerCard *card, bool *failed = nullptr);
    // The customer's name, "" when none.
    static QString customerName(int code);

    // This store's proper points level (office.justpoint), 0 when empty.
    double justPoint() const;

    // Opens a sale for the customer with the order phone, dated now (the
    // date and time written go to mdate and mtime when given); the new code,
    // 0 when nothing was stored. The customer's row is locked meanwhile, so
    // a delete of the customer either counts the sale or went first: then
    // nothing is stored and *customerGone is set.
    int insertHead(int customerCode, const QString &nowtel, QString *mdate = nullptr, QString *mtime = nullptr,
                   bool *customerGone = nullptr) const;
    // Opens a sale as insertHead does, with one unit of the product as its
    // first line (none for product 0), in one unit: both rows are stored
    // or neither. The
    // customer's row is locked, then the product's (shared). A customer
    // gone sets *customerGone; a product gone raises ReferredRowGone after
    // the unit ended; either way nothing is stored. CommitAnswerLost: the
    // commit's answer was lost and the sale is not there, or the server
    // could not be asked. A row or table held elsewhere is waited for as
    // the server waits, and a deadlock it broke tried again within that
    // wait: lockConflict once the wait is over.
    SaleOpened openSale(int customerCode, const QString &nowtel, int productCode, QString *mdate = nullptr,
                        QString *mtime = nullptr, bool *customerGone = nullptr) const;
    // Whether the sale is still there (another workstation may have deleted
    // it since a list was read).
    static bool exists(int saleCode);

    // One unit more (step +1) or less (-1) of product p on the sale.
    // lineCode 0 inserts a line of quantity 1; otherwise the line is priced
    // again at the product's current price with quantity currentQnt + step,
    // or deleted when that comes to 0 or below.
    // Every change holds the sale's row (shared) until it is committed and
    // changes nothing once the sale is paid (or gone): a payment, which
    // sums the lines under the sale's lock, waits for it or is waited for,
    // and charges the lines as they stand.
    // A new line locks its product's row first and raises ReferredRowGone,
    // storing nothing, when the product was deleted. Any change raises
    // HeldElsewhere, storing nothing and showing no box, when a row held
    // elsewhere kept it past the usual wait; one a deadlock ended is tried
    // again within that wait.
    static SaleLineChange changeLine(int saleCode, int lineCode, int productCode, double currentQnt, int step);
    // The product's current price (0 when missing) and name.
    static double productPrice(int productCode);
    static QString productName(int productCode);

    // The confirmation's delivery address: when the sale has none yet (its
    // zipcode, addr1 and addr2 all empty) it takes the customer's second
    // address when any part of that is set, else the main one, and the
    // second address is used up. One unit, the customer's row locked before
    // the sale's; false when it failed (its box shown), or, with
    // *lockConflict set and no box, when a lock held elsewhere still held it
    // up once the session's usual wait for a row had passed (RetryTillTry).
    // Raises DbError without a connection, and CommitAnswerLost (no box
    // shown) when the commit's answer was lost and the server did not keep
    // the address or could not be asked.
    static bool copyDeliveryAddress(int saleCode, bool *lockConflict = nullptr);

    // Deletes the sale with its lines and brings its customer's stored
    // balance up to date, as one unit that locks the sale's store, its
    // customer and the sale in that order (as the payment does, so the
    // store's account and the balance the payment reads under those locks
    // stay true), and tries again while something holds it up, as the
    // payment does (RetryTillTry): its store is never held while it waits.
    // The sale rows deleted (0 when none or when the unit failed;
    // *lockConflict set, without a box, when it was still held up once the
    // session's usual wait for a row had passed). A commit whose answer was
    // lost is told as the server kept it: gone, the sale counts as deleted;
    // still there, or the server not reached again, CommitAnswerLost is
    // raised (no box shown).
    static int deleteSale(int saleCode, bool *lockConflict = nullptr);

private:
    int m_officeCode;
};

// The order number as the list shows it: the code as 13 digits.
QString SaleOrderNumber(int code);
// A product button's caption: name, "(norm)" on its own line when there is
// one, and the price with thousands separators on the last line.
QString ProductCaption(const QString &mname, const QString &norm, double sprice);
// The usable-points panel: "사용가능포인트: " and the points with
// separators, left-padded with blanks to 13 bytes.
QString StorePointCaption(double usable);
