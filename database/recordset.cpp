/*
 * Implements the in-memory result table. Building goes addColumn, then appendRow or appendField
 * row by row, then finish. Each append copies a trimmed field, cut at its first zero byte, onto
 * the end of one realloc'd byte buffer. It records where the row starts and where the field ends
 * inside that row. The end offsets start one byte wide and are rewritten wider once a row outgrows
 * 255 or 65535 bytes. Reads find a cell from its row start and the previous field's end, and
 * decode only that cell.
 */
#include "database/recordset.h"

#include "database/dberror.h"
#include "platform/cp949.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const QString kItemNotFound = QStringLiteral(
    "Item cannot be found in the collection corresponding to the requested name or ordinal.");

// Nonzero when some byte of w is zero, without saying which one; copyUpToZero then finds it with a
// byte scan.
constexpr bool hasZeroByte(std::uint64_t w)
{
    return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
}

constexpr bool hasZeroByte32(std::uint32_t w)
{
    return ((w - 0x01010101u) & ~w & 0x80808080u) != 0;
}

// Copies length bytes and gives how many come before the first zero byte.
// Words at a time, the last one overlapping, since a result holds a
// million short fields: a byte loop or two library calls a field cost
// more than the server's answer.
std::size_t copyUpToZero(char *to, const char *from, std::size_t length)
{
    bool zero = false;
    if (length >= 8) {
        std::uint64_t w;
        // The loop stops before the last full word, and the final copy takes the last eight bytes,
        // overlapping. For length 20 it copies 0-7 and 8-15, then 12-19; for length 8 the loop
        // does nothing.
        for (std::size_t i = 0; i + 8 < length; i += 8) {
            std::memcpy(&w, from + i, 8);
            std::memcpy(to + i, &w, 8);
            zero |= hasZeroByte(w);
        }
        std::memcpy(&w, from + length - 8, 8);
        std::memcpy(to + length - 8, &w, 8);
        zero |= hasZeroByte(w);
    } else if (length >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + length - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + length - 4, &b, 4);
        zero = hasZeroByte32(a) || hasZeroByte32(b);
    } else if (length > 0) {
        // One to three bytes: first, middle and last cover them all.
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
        zero = !from[0] || !from[length / 2] || !from[length - 1];
    }
    // Without a zero byte the whole length counts. Only when one was seen are the source bytes
    // scanned for it; bytes after it were copied too but lie past the returned count.
    if (!zero)
        return length;
    std::size_t n = 0;
    while (n < length && from[n])
        ++n;
    return n;
}

} // namespace

Recordset::Recordset(TextEncoding encoding) : m_encoding(encoding) {}

void Recordset::addColumn(const QString &name, int size)
{
    m_columns.push_back({name, size});
}

void Recordset::reserveFields(std::size_t fields)
{
    m_ends.reserve(fields * m_endWidth);
    if (!m_columns.empty())
        m_rowStarts.reserve(fields / m_columns.size());
}

void Recordset::FreeBytes::operator()(char *p) const
{
    std::free(p);
}

void Recordset::growBytes(std::size_t atLeast)
{
    // realloc: a shrink at the end stays in place, and a block of many
    // megabytes grows without a copy where the allocator can.
    char *p = static_cast<char *>(std::realloc(m_bytes.get(), std::max<std::size_t>(atLeast, 1)));
    // On failure realloc leaves the old block allocated and still owned by m_bytes, so the table
    // stays as it was.
    if (!p)
        throw DbError(7, QStringLiteral("Recordset"), QStringLiteral("Out of memory"));
    // realloc has already freed or reused the old block. It is released without freeing before the
    // new one is taken, or reset would free it a second time.
    static_cast<void>(m_bytes.release());
    m_bytes.reset(p);
    m_capacity = atLeast;
}

void Recordset::reserveRowBytes(std::size_t bytes)
{
    if (bytes > 0xFFFF)
        widenEnds(4);
    else if (bytes > 0xFF)
        widenEnds(2);
}

void Recordset::widenEnds(unsigned width)
{
    // Widths only grow. Existing ends keep their values, which fit because they were stored in
    // fewer bytes.
    if (width <= m_endWidth)
        return;
    std::vector<std::uint8_t> wider;
    wider.reserve(m_ends.capacity() / m_endWidth * width);
    wider.resize(m_fields * width);
    for (std::size_t i = 0; i < m_fields; ++i) {
        const std::uint32_t end = fieldEnd(i);
        if (width == 2) {
            const auto v = static_cast<std::uint16_t>(end);
            std::memcpy(wider.data() + i * 2, &v, 2);
        } else {
            std::memcpy(wider.data() + i * 4, &end, 4);
        }
    }
    m_ends.swap(wider);
    m_endWidth = width;
}

// Reads one end at the table's current width; memcpy is used because the entries are not aligned.
std::uint32_t Recordset::fieldEnd(std::size_t field) const
{
    const std::uint8_t *p = m_ends.data() + field * m_endWidth;
    if (m_endWidth == 1)
        return *p;
    if (m_endWidth == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Recordset::startRow()
{
    m_rowStarts.push_back(static_cast<std::uint32_t>(m_used));
}

void Recordset::putField(const char *bytes, std::size_t length)
{
    if (!bytes)
        length = 0;
    // CP949 and UTF-8 never use 0x20 or 0 inside a character, so the cut at
    // the first zero byte and the trimming of blanks work on the bytes.
    while (length && *bytes == ' ') {
        ++bytes;
        --length;
    }
    if (m_used + length > m_capacity)
        growBytes(std::max(m_used + length, m_capacity * 2));
    const char *to = m_bytes.get() + m_used;
    std::size_t n = copyUpToZero(m_bytes.get() + m_used, bytes, length);
    // Trailing blanks are trimmed after the zero cut, on the copied bytes, so "ab \0cd" becomes
    // "ab". The bytes past n are overwritten by the next field.
    while (n && to[n - 1] == ' ')
        --n;
    const std::size_t end = m_used + n;
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw DbError(7, QStringLiteral("Recordset"), QStringLiteral("Out of memory"));
    m_used = end;
    // Ends are relative to the row start, so one-byte ends suffice while a row's trimmed bytes
    // total at most 255. Fields of 200 and 100 bytes give ends 200 and 300, and the second one
    // widens every end to two bytes.
    const std::uint32_t inRow = static_cast<std::uint32_t>(end - m_rowStarts.back());
    if (m_endWidth == 1 && inRow <= 0xFF) {
        m_ends.push_back(static_cast<std::uint8_t>(inRow));
    } else {
        if (inRow > 0xFFFF)
            widenEnds(4);
        else if (inRow > 0xFF)
            widenEnds(2);
        const std::size_t at = m_ends.size();
        m_ends.resize(at + m_endWidth);
        if (m_endWidth == 2) {
            const auto v = static_cast<std::uint16_t>(inRow);
            std::memcpy(m_ends.data() + at, &v, 2);
        } else {
            std::memcpy(m_ends.data() + at, &inRow, 4);
        }
    }
    ++m_fields;
}

void Recordset::appendField(const char *bytes, std::size_t length)
{
    // The first field of each row starts it. After the last column the count wraps to 0, so the
    // next field starts a new row.
    if (m_column == 0)
        startRow();
    putField(bytes, length);
    if (++m_column >= m_columns.size())
        m_column = 0;
}

void Recordset::appendRow(const char *const *fields, const unsigned long *lengths)
{
    const std::size_t n = m_columns.size();
    // Mid-row, the fields go through appendField, so they continue from the current column and
    // wrap into the next row. With no columns nothing is appended.
    if (m_column != 0 || n == 0) {
        for (std::size_t j = 0; j < n; ++j)
            appendField(fields[j], fields[j] ? lengths[j] : 0);
        return;
    }
    startRow();
    for (std::size_t j = 0; j < n; ++j)
        putField(fields[j], fields[j] ? lengths[j] : 0);
}

void Recordset::appendFieldText(const QString &text)
{
    const QByteArray b = m_encoding == TextEncoding::Utf8 ? text.toUtf8() : platform::cp949::encode(text);
    appendField(b.constData(), static_cast<std::size_t>(b.size()));
}

void Recordset::finish()
{
    if (m_capacity > m_used)
        growBytes(m_used);
    m_ends.shrink_to_fit();
    m_rowStarts.shrink_to_fit();
    m_row = 0;
}

// Returns -1 when the table is closed. A row is started by its first field, so a half-appended
// last row is not counted: 3 columns and 7 fields give 3 starts and m_column 1, hence 2 rows.
int Recordset::RecordCount() const
{
    if (m_state == 0)
        return -1;
    if (m_columns.empty())
        return 0;
    // Whole rows only; no division, as every read asks.
    return static_cast<int>(m_rowStarts.size()) - (m_column != 0 ? 1 : 0);
}

void Recordset::requireOpen(const char *operation) const
{
    if (m_state == 0)
        throw DbError(3704, QString::fromLatin1(operation),
                      QStringLiteral("Operation is not allowed when the object is closed."));
}

int Recordset::checkedColumn(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DbError(DbError::ItemNotFound, QStringLiteral("Fields"), kItemNotFound);
    return index;
}

std::string_view Recordset::Bytes(int row, int column) const
{
    requireOpen("Value");
    checkedColumn(column);
    // Only whole rows are readable; a half-appended row fails just like a row past the end.
    if (row < 0 || row >= RecordCount())
        throw DbError(3021, QStringLiteral("Value"),
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    const std::size_t r = static_cast<std::size_t>(row);
    // Each whole row holds one end per column, so ends are indexed as row times columns plus
    // column. Row 1, column 2 of 3 columns is entry 5, and it starts at entry 4's end within row
    // 1.
    const std::size_t cell = r * m_columns.size() + static_cast<std::size_t>(column);
    const std::uint32_t begin = column == 0 ? 0 : fieldEnd(cell - 1);
    const std::uint32_t end = fieldEnd(cell);
    // The view points into m_bytes. A later append that reallocates the buffer, or Close, leaves
    // it dangling.
    return {m_bytes.get() + m_rowStarts[r] + begin, end - begin};
}

QString Recordset::Value(int row, int column) const
{
    const std::string_view b = Bytes(row, column);
    if (b.empty())
        return {};
    const qsizetype n = static_cast<qsizetype>(b.size());
    if (m_encoding == TextEncoding::Utf8)
        return QString::fromUtf8(b.data(), n);
    return platform::cp949::decode(b.data(), n);
}

QString Recordset::Fields(int index) const
{
    return Value(m_row, index);
}

int Recordset::FieldIndex(const QString &name) const
{
    // Exact spelling wins over a case-insensitive match: with columns Code and code, "code" finds
    // 1 and "CODE" finds 0.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString Recordset::Fields(const QString &name) const
{
    // Checked before the lookup, so a closed table reports 3704 rather than item-not-found.
    requireOpen("Fields");
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(DbError::ItemNotFound, QStringLiteral("Fields"), kItemNotFound);
    return Value(m_row, index);
}

void Recordset::MoveNext()
{
    requireOpen("MoveNext");
    if (m_row >= RecordCount())
        throw DbError(3021, QStringLiteral("MoveNext"),
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    ++m_row;
}

void Recordset::Close()
{
    requireOpen("Close");
    m_state = 0;
    m_row = 0;
    m_bytes.reset();
    m_capacity = 0;
    m_used = 0;
    m_fields = 0;
    m_column = 0;
    // Swapping with empty vectors releases their memory, which clear would keep. Columns stay, so
    // FieldCount and FieldName still answer after Close.
    std::vector<std::uint32_t>().swap(m_rowStarts);
    std::vector<std::uint8_t>().swap(m_ends);
}

QString Recordset::FieldName(int index) const
{
    return m_columns[static_cast<std::size_t>(checkedColumn(index))].name;
}

int Recordset::FieldSize(int index) const
{
    return m_columns[static_cast<std::size_t>(checkedColumn(index))].size;
}

std::size_t Recordset::memoryBytes() const
{
    std::size_t n = sizeof(*this) + m_capacity + m_ends.capacity()
                    + m_rowStarts.capacity() * sizeof(std::uint32_t);
    for (const Column &c : m_columns)
        n += sizeof(Column) + static_cast<std::size_t>(c.name.capacity()) * 2;
    return n;
}
