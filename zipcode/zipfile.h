#pragma once

#include "database/mdbconnection.h"

#include <QString>

// The local zip-code file and the connection each zip window kind keeps on
// it for the whole run. The windows themselves are made anew for every
// search, but the file is read once per connection, so the connections live
// here: opened at a kind's first use, reopened only after that kind's update.
namespace zipcode {

// <user data folder>/dbs, where the file is read and the update writes.
QString ZipFileFolder();
// <user data folder>/dbs/dbPost.mdb
QString ZipFilePath();

enum class ZipWindow { Lookup, MultiPick, SpecialAreas };

// The kind's connection. At the first call of a run the file is opened:
// a missing file gives "우편번호 DB를 찾을 수 없습니다." with the path and no
// connection (null), a file that cannot be opened the box of OpenMDB and a
// closed connection; so it stays until the kind's next update.
MdbConnection *ZipConnection(ZipWindow kind);
// Closes the kind's connection (the update replaces the file).
void CloseZipConnection(ZipWindow kind);
// Opens the kind's connection afresh, with the same boxes as the first
// opening; false when the file is missing.
bool ReopenZipConnection(ZipWindow kind);
// Forgets every connection, as at the start of a run (tests).
void ResetZipConnections();

} // namespace zipcode
