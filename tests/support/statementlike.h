#pragma once

// Header only: a session's running statement (PROCESSLIST.INFO, or another
// column holding a statement) like a pattern, as an SQL condition. A
// statement of a scope whose waits are bounded carries the bound in front
// (SET STATEMENT ... FOR).
#include <QByteArray>

inline QByteArray statementLike(const QByteArray &column, const QByteArray &pattern)
{
    return "(" + column + " LIKE '" + pattern + "' OR " + column + " LIKE 'SET STATEMENT % FOR " + pattern + "')";
}

inline QByteArray infoLike(const QByteArray &pattern)
{
    return statementLike("INFO", pattern);
}
