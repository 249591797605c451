#pragma once

#include <QByteArray>

// Whether a statement only reads (SELECT, SHOW, DESCRIBE, EXPLAIN): such a
// statement may be sent again after a lost connection; anything else may
// already have changed data and is never repeated.
bool isReadStatement(const QByteArray &sql);
// Whether a read takes locks (rows: FOR UPDATE, FOR SHARE, LOCK IN SHARE
// MODE; a named lock: GET_LOCK), and so may wait for one another session
// holds.
bool isLockingRead(const QByteArray &sql);
