#pragma once

// A script file of the mariadb client (db/*.sql) as one text the server
// runs with multi-statements on. The server parses a trigger's BEGIN ...
// END body whole, semicolons and all; only the client's DELIMITER lines
// are its own: they are dropped, and a line that ends with the delimiter
// they set ends with ";" instead. Header only: the test and bench loaders
// use it without linking the database layer.
#include <QByteArray>
#include <QList>

namespace sqlscript {

inline QByteArray ServerBatch(const QByteArray &script)
{
    QByteArray out;
    out.reserve(script.size());
    QByteArray delimiter = ";";
    const QList<QByteArray> lines = script.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const QByteArray trimmed = line.trimmed();
        if (trimmed.size() > 10 && trimmed.left(10).toUpper() == "DELIMITER ") {
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        if (delimiter != ";" && trimmed.endsWith(delimiter))
            line = trimmed.chopped(delimiter.size()) + ';';
        out += line;
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

} // namespace sqlscript
