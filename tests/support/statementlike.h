#pragma once

// Header only: a session's running statement (PROCESSLIST.INFO) like a
// pattern, as an SQL condition. A statement of a scope whose waits are
// bounded carries the bound in front (SET STATEMENT ... FOR).
#include <QByteArray>

inline QByteArray infoLike(const QByteArray &pattern)
{
    return "(INFO LIKE '" + pattern + "' OR INFO LIKE 'SET STATEMENT % FOR " + pattern + "')";
}
