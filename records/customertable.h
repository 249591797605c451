#pragma once

#include "database/guardeddelete.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One customer as the customer dialog edits it. cardid is the stored form
// (no dashes). hid is read only: nothing in the program writes it.
struct CustomerRecord {
    int code = 0;
    QString mcode;
    QString hid;
    QString cardid;
    QString name;
    QString nickname;
    QString hp;
    QString tel1, tel2, tel3, tel4;
    QString zipcode, addr1, addr2;
    // The second address: the next order's delivery address, which the
    // order confirmation uses once and clears. Stored here as typed.
    QString zipcode2, addr21, addr22;
    QString email;
    QString bigo;
};

// Every statement on t_customer. Typed text goes in escaped (searches
// match %, _ and \ literally); the failures of the database layer have
// shown their boxes by the time these return.
class CustomerTable {
public:
    // The list window's search fields, in the combo's order; the first
    // ("전체") searches code, card, names, phones and memo at once.
    static QStringList SearchFields();

    // The list: every customer but the placeholder, with the balance of its
    // sales (sum of spoint - upoint over t_sale; NULL without sales, the
    // point log left out). Columns mcode, hid, cardid, name, nickname, tel1,
    // hp, addr1, addr2, bigo, code, sump; ordered by name. An empty text, or
    // a field SearchFields() does not name, adds no condition.
    static QString listQuery(const QString &searchField, const QString &text);
    // The list's grid rows (11 cells each: the card in its shown form, the
    // address lines joined by a blank, the balance as its number or empty).
    // A failed query has shown its box and gives nothing (no empty list).
    static std::optional<std::vector<QStringList>> ListRows(const QString &searchField, const QString &text);

    // The text the picker compares: 8 to 11 characters that read as a
    // number are laid out as a telephone number, anything else is kept.
    static QString PickerText(const QString &text);
    // The picker: customers but the placeholder whose card, a phone or the
    // name equals PickerText(text); columns code, mcode, cardid, name,
    // nickname, tel1, addr1, addr2, ordered by mcode.
    static QString pickerQuery(const QString &text);
    // The picker's grid rows (7 cells: the card as stored, the address
    // lines joined by a blank, the key last).
    static std::vector<QStringList> PickerRows(const QString &text);

    // The row with that code into rec; false when there is none. Raises
    // DbError when the read failed (its box shown): no row was seen.
    static bool read(int code, CustomerRecord *rec);
    // Adds rec as a new row and sets rec->code. With autoCode the code is
    // drawn (NewCustCode) under the code lock and written into rec->mcode;
    // a used-up series stores the row with an empty code. hid and
    // actualpoint keep their defaults. False when nothing was stored;
    // raises DbError when the largest code cannot be read, HeldElsewhere
    // when the insert was held up past the usual wait.
    static bool insert(CustomerRecord *rec, bool autoCode);
    // Rewrites the row rec.code (hid and actualpoint untouched); false when
    // no row changed; raises HeldElsewhere as insert does.
    static bool update(const CustomerRecord &rec);

    // Sales plus point-log rows that refer to the customer, counted in that
    // order. Raises DbError when a count fails: a delete must not go on.
    static int referenceCount(int code);
    // Deletes the customer unless a sale or point-log row appeared since
    // the count: counted again with the customer's row locked, the lock a
    // payment takes too. Raises DbError when a count fails.
    static DeleteOutcome remove(int code);

private:
    static QString assignments(const CustomerRecord &rec, const QString &stamp);
};
