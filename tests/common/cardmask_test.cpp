// The SQL log's card masking: the card number column's values wherever a
// statement gives them, and whatever else is shaped as a card.
#include "common/cardmask.h"

#include <gtest/gtest.h>

#include <ostream>

// Gives gtest a printable form of QString: the value in double quotes, converted with toStdString,
// for any assertion that prints QString operands directly.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A value shaped as a card keeps its first six and last four digits, and each digit between
// becomes '*' while separators stay where they are. 4518902367145283 has sixteen digits, so digits
// seven to twelve go, giving 451890******5283, and 1234-5678-1234-5678 gives 1234-56**-****-5678.
// Thirteen digits mask three and fifteen mask five. In the card column a shorter value keeps only
// its last four, so 12345678 gives ****5678 and the search text 45189023 gives ****9023.
TEST(CardMaskSql, TheCardColumnsValuesAreMaskedWhereverTheStatementGivesThem)
{
    // name labels the trace, sql is the statement passed in, and logged is the text expected back,
    // identical to sql where nothing should be masked.
    struct Case {
        const char *name;
        QString sql;
        QString logged;
    } cases[] = {
        {"the dialog's update",
         "UPDATE t_customer SET mcode = '000001', cardid = '4518902367145283', name = 'kim' WHERE code = 3",
         "UPDATE t_customer SET mcode = '000001', cardid = '451890******5283', name = 'kim' WHERE code = 3"},
        {"the dialog's insert", "INSERT INTO t_customer SET mcode = '000002', cardid = '4518902367145283', hp = ''",
         "INSERT INTO t_customer SET mcode = '000002', cardid = '451890******5283', hp = ''"},
        {"the import's rows, a comma and quotes inside texts",
         "INSERT INTO t_customer (mcode, name, cardid, hp) VALUES ('000001', 'a, ''b''', '4518902367145283', "
         "'010-1234-5678'), ('000002', 'c', '1234-5678-1234-5678', NULL)",
         "INSERT INTO t_customer (mcode, name, cardid, hp) VALUES ('000001', 'a, ''b''', '451890******5283', "
         "'010-1234-5678'), ('000002', 'c', '1234-56**-****-5678', NULL)"},
        {"a condition", "SELECT code FROM t_customer WHERE code <> 1 AND (cardid = '4518902367145283' OR hp = '1')",
         "SELECT code FROM t_customer WHERE code <> 1 AND (cardid = '451890******5283' OR hp = '1')"},
        {"a search", "SELECT code FROM t_customer WHERE c.cardid LIKE '%45189023%'",
         "SELECT code FROM t_customer WHERE c.cardid LIKE '%****9023%'"},
        {"quoted name, unquoted number", "UPDATE t_customer SET `CardId` = 4518902367145283",
         "UPDATE t_customer SET `CardId` = 451890******5283"},
        {"a list", "DELETE FROM t_customer WHERE cardid IN ('4518902367145283', '12345678')",
         "DELETE FROM t_customer WHERE cardid IN ('451890******5283', '****5678')"},
        {"a backslash escape in the value", "UPDATE t_customer SET cardid = '4518\\\\902367145283', bigo = 'x'",
         "UPDATE t_customer SET cardid = '4518\\\\90******5283', bigo = 'x'"},
        // A card typed into another field: masked by its shape.
        {"another column", "UPDATE t_customer SET tel1 = '4518902367145283'",
         "UPDATE t_customer SET tel1 = '451890******5283'"},
        {"the name inside a text", "UPDATE t_customer SET bigo = 'cardid = 4518902367145283'",
         "UPDATE t_customer SET bigo = 'cardid = 451890******5283'"},
        {"an insert without the column", "INSERT INTO t_sale (c_customer, mcash) VALUES (3, 4518902367145283)",
         "INSERT INTO t_sale (c_customer, mcash) VALUES (3, 451890******5283)"},
        {"grouped by dashes in a memo", "UPDATE t_customer SET bigo = 'card 4518-9023-6714-5283 lost'",
         "UPDATE t_customer SET bigo = 'card 4518-90**-****-5283 lost'"},
        {"grouped four, six, five", "UPDATE t_customer SET hp = '3714 496353 98431'",
         "UPDATE t_customer SET hp = '3714 49**** *8431'"},
        {"thirteen digits beside an amount", "UPDATE t_customer SET bigo = '00012000 4518902367145'",
         "UPDATE t_customer SET bigo = '00012000 451890***7145'"},
        // A card typed where a phone is asked for, laid out as a phone.
        {"laid out as a phone", "INSERT INTO t_customer SET hp = '451890236714-5283'",
         "INSERT INTO t_customer SET hp = '451890******-5283'"},
        {"laid out as a phone behind an area code", "INSERT INTO t_customer SET hp = '045-189023671-4528'",
         "INSERT INTO t_customer SET hp = '045-189******-4528'"},
        // Everything else as it was sent.
        {"an empty card", "UPDATE t_customer SET cardid = ''", "UPDATE t_customer SET cardid = ''"},
        {"a time stamp, a phone, a date",
         "UPDATE t_customer SET updatechk = '20090312 140509', hp = '010-1234-5678', bigo = '2009-03-12'",
         "UPDATE t_customer SET updatechk = '20090312 140509', hp = '010-1234-5678', bigo = '2009-03-12'"},
        {"a phone of twelve digits, and a blank before the last four",
         "UPDATE t_customer SET hp = '050-51234-5678', bigo = '451890236714 5283'",
         "UPDATE t_customer SET hp = '050-51234-5678', bigo = '451890236714 5283'"},
        {"twelve and twenty digits", "UPDATE t_customer SET tel1 = '451890236714', mcode = '20090312000100030001'",
         "UPDATE t_customer SET tel1 = '451890236714', mcode = '20090312000100030001'"},
        {"groups too long to be a card's", "UPDATE t_customer SET bigo = '45189023 67145283'",
         "UPDATE t_customer SET bigo = '45189023 67145283'"},
        {"digits ending a name", "SELECT c_4518902367145283 FROM t", "SELECT c_4518902367145283 FROM t"},
    };
    // Each case is checked on its own under its name, so one wrong mask does not hide the rest.
    // The cases also set the shape's limits: twelve or twenty digits, groups of eight, a blank
    // before the last four, and digits joined to a name all stay as sent, while a dash before the
    // last four is still masked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared as std::string, so a failure prints the whole statement and its
        // expected form side by side.
        EXPECT_EQ(MaskCardNumbersInSql(c.sql).toStdString(), c.logged.toStdString());
    }
}
