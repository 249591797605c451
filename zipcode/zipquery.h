#pragma once

#include "database/mdbconnection.h"
#include "database/recordset.h"

#include <QList>
#include <QString>

// The statements the zip windows send to the zip-code file, and the
// searches built on them. Every typed text goes in as a quoted, escaped
// literal; SEQ values go in as integers.
namespace zipcode {

// The address columns a name search of the multi-pick dialog looks in,
// in the order of its column chooser.
enum class NameColumn { Sido, Gugun, Dong, Bunji };

// "1, 2, 3"
QString SeqList(const QList<int> &seqs);

// The lookup dialog takes a text for a zip code when, without its dashes,
// it reads as a number; the multi-pick dialog only when that leaves six
// characters.
bool IsZipCodeText(const QString &text);
bool IsSixDigitZipCodeText(const QString &text);
// "ZIPCODE = '135-080'"; six digits without a dash also match their
// "###-###" form: "ZIPCODE IN ('135080', '135-080')".
QString ZipCodeCondition(const QString &text);

// The lookup dialog's query; areas non-empty confines it to those SEQs.
QString LookupSql(const QList<int> &areas, const QString &text);
// The multi-pick dialog's query (never confined).
QString MultiPickSql(NameColumn column, const QString &text);
// The special-area window's address rows of the SEQs (not empty).
QString SpecialAreaRowsSql(const QList<int> &seqs);

// A picked zip code as handed back: six characters that are digits become
// "000-000" (leading zeros kept); anything else stays as stored.
QString FormatPickedZip(const QString &zip);

// The lookup search: reads the branch's areas (MySQL), then queries the
// file on conn. rs holds the rows (ZIPCODE, SIDO, GUGUN, DONG, BUNJI).
// Areas that cannot be read give no rows at all rather than an unconfined
// search, and no search was made; a query of the file that fails, no rows
// either. The layer's box has told both.
enum class LookupOutcome { Searched, AreasNotRead, FileFailed };
LookupOutcome LookupSearch(MdbConnection *conn, int lOffice, const QString &text, RecordsetPtr &rs);
// The multi-pick search: rows with SEQ as a sixth column.
bool MultiPickSearch(MdbConnection *conn, NameColumn column, const QString &text, RecordsetPtr &rs);

// The special-area window's listing: the branch's SEQs (MySQL), then their
// rows of the file, by zip code and SEQ; entries whose SEQ the file no
// longer has are not shown. A branch without entries queries no file and
// leaves rs released. False after a failure (its box has been shown).
bool SpecialAreaSearch(MdbConnection *conn, int lOffice, RecordsetPtr &rs);

// Every row of the table as the grids take it, columns in query order.
std::vector<QStringList> RecordsetRows(Recordset &rs);

} // namespace zipcode
