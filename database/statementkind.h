#pragma once

#include <QByteArray>

// Whether a statement only reads (SELECT, SHOW, DESCRIBE, EXPLAIN): such a
// statement may be sent again after a lost connection; anything else may
// already have changed data and is never repeated.
bool isReadStatement(const QByteArray &sql);
