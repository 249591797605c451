#pragma once

#include "database/closers.h"
#include "database/mdbconnection.h"
#include "database/recordset.h"

#include <QString>

// Opening and querying the local Access file. Failures show their box and
// give false; nothing is raised.

// conn is created by the caller. A missing or unreadable file shows
// "DB 연결 실패" and leaves the connection closed.
bool OpenMDB(MdbConnection *conn, const QString &sPath, const QString &sPwd = QString());
// rs is released and replaced by the query's table; after a failure it
// holds a closed table. A null conn is reported as not declared.
bool OpenMDBRecordset(MdbConnection *conn, RecordsetPtr &rs, const QString &sSQL, int iCursorType = adOpenForwardOnly,
                      int iLockType = adLockReadOnly, int iOptions = adCmdText);

// A text made safe between single quotes of Access SQL: the quote doubled
// (a backslash is an ordinary character there), cut at its first NUL.
QString MDBEscape(const QString &s);
