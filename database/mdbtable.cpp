/*
 * Loads tables of an Access file into memory through libmdb. AccessFile::open checks that the path
 * is a file, sets the Jet 3 charset variable, opens a handle and reads its table catalog.
 * readTable then finds a table by name in that catalog, reads its column definitions, and binds
 * one buffer per column. It copies every fetched row into the flat cell vector as text and
 * compares the count with the table's stored row count. The AccessFile owns the handle and closes
 * it on destruction; each table definition is freed before readTable returns or throws.
 */
#include "database/mdbtable.h"

#include "database/mdberror.h"

#include <QFileInfo>

#include <cstdlib>

#include <mdbtools.h>

int MdbTableData::columnIndex(const QString &name) const
{
    // A linear scan where the first match wins, so of two names differing only in letter case the
    // earlier column is returned.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Any type not listed here is marked as not a number.
bool isNumberType(int type)
{
    switch (type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return true;
    default:
        return false;
    }
}

MdbError unreadable(const QString &path)
{
    return {MdbError::Unspecified, QStringLiteral("Unrecognized database format '%1'.").arg(path)};
}

} // namespace

std::unique_ptr<AccessFile> AccessFile::open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw MdbError{MdbError::Unspecified, QStringLiteral("Could not find file '%1'.").arg(path)};
    // Korean Jet 3 files keep their text in the ANSI code page.
    setenv("MDB_JET3_CHARSET", "CP949", 0);
    // encodeName gives the path in the file system's 8-bit encoding, which libmdb's char path
    // expects.
    const QByteArray native = QFile::encodeName(path);
    MdbHandle *mdb = mdb_open(native.constData(), MDB_NOFLAGS);
    if (!mdb)
        throw unreadable(path);
    // readTable walks this catalog, so it must be loaded here; on failure the handle is closed,
    // since no AccessFile exists yet to own it.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        throw unreadable(path);
    }
    return std::unique_ptr<AccessFile>(new AccessFile(mdb));
}

AccessFile::~AccessFile()
{
    mdb_close(static_cast<MdbHandle *>(m_handle));
}

std::shared_ptr<const MdbTableData> AccessFile::readTable(const QString &name)
{
    auto *mdb = static_cast<MdbHandle *>(m_handle);
    MdbCatalogEntry *entry = nullptr;
    // Only catalog entries of table type are considered, names compared ignoring case, and the
    // first match is taken.
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0) {
            entry = e;
            break;
        }
    }
    if (!entry)
        throw MdbError{MdbError::ObjectNotFound,
                       QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'. "
                                      "Make sure it exists and that its name is spelled correctly.")
                           .arg(name)};
    MdbTableDef *table = mdb_read_table(entry);
    // Columns must be read before num_cols and the column array are usable; a table read without
    // its columns is freed before the throw.
    if (!table || !mdb_read_columns(table)) {
        if (table)
            mdb_free_tabledef(table);
        throw MdbError{MdbError::Unspecified, QStringLiteral("Cannot read table '%1'.").arg(name)};
    }
    auto data = std::make_shared<MdbTableData>();
    const unsigned n = table->num_cols;
    // Each fetch overwrites these buffers and lengths in place; columns are bound with 1-based
    // numbers, hence i + 1.
    std::vector<std::vector<char>> buffers(n, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        data->columns << QString::fromUtf8(col->name);
        data->numeric.push_back(isNumberType(col->col_type));
        data->sizes.push_back(col->col_size);
        mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table);
    data->cells.reserve(static_cast<std::size_t>(table->num_rows) * n);
    unsigned long fetched = 0;
    while (mdb_fetch_row(table)) {
        for (unsigned i = 0; i < n; ++i)
            data->cells.push_back(QString::fromUtf8(buffers[i].data(), lengths[i]));
        ++fetched;
    }
    // A page the reader cannot load ends the fetch as if the table ended
    // there; the table's own row count tells a cut-off file from a short table.
    const unsigned long expected = table->num_rows;
    // The row count is saved first because the definition is freed here, before a possible throw,
    // so neither path leaks it.
    mdb_free_tabledef(table);
    // For example, a table recording 500 rows that yields only 320 raises "320 of its 500 rows
    // could be read".
    if (fetched < expected)
        throw MdbError{MdbError::Unspecified,
                       QStringLiteral("Table '%1' is damaged: %2 of its %3 rows could be read.")
                           .arg(name, QString::number(fetched), QString::number(expected))};
    return data;
}
