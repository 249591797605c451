#pragma once

#include "database/guardeddelete.h"

#include <QString>
#include <QStringList>

class QComboBox;

// One product as the product dialog edits it. The keys are numbers; a
// product without a store or class refers to the placeholder row 1.
struct ProductRecord {
    int code = 0;
    QString mcode;
    int officeCode = 1;
    int classCode = 1;
    QString mname;
    QString norm;
    double sprice = 0;
    QString bigo;
};

// Every statement on t_product, seen from one store (the user's,
// g_iOfficeCode in the windows). Typed text goes in escaped; the failures
// of the database layer have shown their boxes by the time these return.
class ProductTable {
public:
    explicit ProductTable(int officeCode) : m_officeCode(officeCode) {}

    int officeCode() const { return m_officeCode; }

    // The list window's search fields, in the combo's order; the first
    // ("전체") searches code, name, size (norm) and memo at once.
    static QStringList SearchFields();

    // The list: products of this store's classes, and this store's products
    // without a class; other stores' classes stay out even for this store's
    // products. Columns mcode, pcname, oname, mname, norm, sprice, bigo,
    // code, ordered by mcode. An empty text, or a field SearchFields() does
    // not name, adds no condition.
    QString listQuery(const QString &searchField, const QString &text) const;
    // The picker: this store's products whose code, name, size (norm) or
    // memo contains the text; columns code, mcode, mname, norm, sprice,
    // bigo, ordered by mname.
    QString pickerQuery(const QString &text) const;

    // The next automatic code (000001, ... 999999); "" after the box when
    // the series is used up. Raises DbError when the read fails.
    static QString NextCode();

    // The row with that code into rec; false when there is none. Raises
    // DbError when the read failed (its box shown): no row was seen.
    static bool read(int code, ProductRecord *rec);
    // Adds rec as a new row and sets rec->code; with autoCode the code is
    // drawn under the code lock first and written into rec->mcode. False
    // when nothing was stored. Raises as update does.
    static bool insert(ProductRecord *rec, bool autoCode);
    // Rewrites the row rec.code; false when no row changed.
    // Both lock the product's store and class first (shared) and raise
    // ReferredRowGone, writing nothing, when one was deleted meanwhile, and
    // HeldElsewhere when a row held elsewhere kept them past the usual wait.
    static bool update(const ProductRecord &rec);

    // Sale lines that refer to the product. Raises DbError when the count
    // fails: a delete must then not go on.
    static int saleLineCount(int code);
    // Deletes the product unless a sale line appeared since the count,
    // counted again with the product's row locked. Raises DbError when the
    // count fails.
    static DeleteOutcome remove(int code);

    // The store selector holds this store alone; the class selector this
    // store's classes (placeholder class left out). Nothing selected after.
    // False when the read failed (its box shown).
    bool fillOfficeCombo(QComboBox *cmb) const;
    bool fillClassCombo(QComboBox *cmb) const;
    // The filter the class editor is opened with.
    QString classFilter() const;

    // The price a user typed, thousands separators allowed; 0 when it is
    // not a number.
    static double PriceValue(const QString &text);
    // The price as the price field shows it: thousands separators, no
    // decimals unless it has some.
    static QString PriceText(double value);

private:
    static QString valuesOf(const ProductRecord &rec, const QString &stamp);

    int m_officeCode;
};
