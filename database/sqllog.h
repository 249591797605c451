#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The SQL log: one file a day, "SQLLog_yymmdd.dat", in the per-user data
// folder (the program's folder is read-only here). Each line is the
// UTF-16 hex form of "yymmddHHMMSS", a tab, the statement (card numbers
// masked: MaskCardNumbersInSql) and ";".
// The files are the owner's only (0600), as is the folder.
namespace sqllog {

QString filePath(const QDate &day);
QString lineFor(const QDateTime &moment, const QString &sql);
// Appends the statement's line to today's file; raises DbError 75 when the
// file cannot be written.
void append(const QString &sql);
// Deletes every log file but today's and yesterday's.
void deleteOld();

} // namespace sqllog
