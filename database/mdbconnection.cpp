/*
 * Opens a local file through a parsed connection string and answers queries on it. Open() checks
 * the Provider part and opens the file named by Data Source. execute() parses each query, reads
 * the named table from the file only on its first use, and runs the query on the cached copy.
 * Close() and Open() both empty the cache, so a reopened connection reads the file again.
 */
#include "database/mdbconnection.h"

#include "database/mdberror.h"
#include "database/mdbquery.h"

// Splits on ';' and takes the first part whose text before its first '=' matches key, ignoring
// case and surrounding spaces. With "Data Source = a.mdb;X=1", part("data source") gives "a.mdb".
// A missing key, or a part with nothing before '=', gives an empty string.
QString MdbConnection::part(const QString &key) const
{
    const QStringList parts = ConnectionString.split(QLatin1Char(';'));
    for (const QString &p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return {};
}

QString MdbConnection::dataSource() const
{
    return part(QStringLiteral("Data Source"));
}

QString MdbConnection::password() const
{
    return part(QStringLiteral("Jet OLEDB:Database Password"));
}

void MdbConnection::Open()
{
    if (m_file)
        throw MdbError{3705, QStringLiteral("Operation is not allowed when the object is open.")};
    // Checks only the prefix of the Provider value, ignoring case, so any version suffix passes.
    if (!part(QStringLiteral("Provider")).startsWith(QStringLiteral("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive))
        throw MdbError{MdbError::ProviderNotFound,
                       QStringLiteral("Provider cannot be found. It may not be properly installed.")};
    // The file is only read; a database password guards nothing we use.
    m_file = AccessFile::open(dataSource());
    // Tables cached from an earlier open are dropped, so queries read the newly opened file.
    m_tables.clear();
}

void MdbConnection::Close()
{
    m_tables.clear();
    m_file.reset();
}

RecordsetPtr MdbConnection::execute(const QString &sql)
{
    if (!m_file)
        throw MdbError{MdbError::ConnectionClosed,
                       QStringLiteral("The connection cannot be used to perform this operation. "
                                      "It is either closed or invalid in this context.")};
    const MdbQuery query = MdbQuery::parse(sql);
    // The cache key is lower case, so "Post" and "POST" share one read of the table.
    const QString key = query.table().toLower();
    auto it = m_tables.find(key);
    if (it == m_tables.end())
        it = m_tables.emplace(key, m_file->readTable(query.table())).first;
    return query.run(*it->second);
}
