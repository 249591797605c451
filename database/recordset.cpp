#include "database/recordset.h"

#include "database/dberror.h"
#include "platform/cp949.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const QString kItemNotFound = QStringLiteral(
    "Item cannot be found in the collection corresponding to the requested name or ordinal.");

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

void Recordset::reserveBytes(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(m_bytes.size())) {
        m_bytes.reserve(static_cast<qsizetype>(bytes)); // exact, where resize alone rounds up
        m_bytes.resize(static_cast<qsizetype>(bytes));
    }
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

void Recordset::appendField(const char *bytes, std::size_t length)
{
    if (bytes && length) {
        if (const void *zero = std::memchr(bytes, 0, length))
            length = static_cast<std::size_t>(static_cast<const char *>(zero) - bytes);
        // CP949 and UTF-8 never use 0x20 inside a character, so blanks can
        // be trimmed on the bytes.
        while (length && bytes[0] == ' ') {
            ++bytes;
            --length;
        }
        while (length && bytes[length - 1] == ' ')
            --length;
    } else {
        length = 0;
    }
    const std::size_t end = m_used + length;
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw DbError(7, QStringLiteral("Recordset"), QStringLiteral("Out of memory"));
    const std::size_t columns = std::max<std::size_t>(m_columns.size(), 1);
    if (m_fields % columns == 0)
        m_rowStarts.push_back(static_cast<std::uint32_t>(m_used));
    if (length) {
        if (end > static_cast<std::size_t>(m_bytes.size()))
            m_bytes.resize(static_cast<qsizetype>(std::max(end, static_cast<std::size_t>(m_bytes.size()) * 2)));
        std::memcpy(m_bytes.data() + m_used, bytes, length);
        m_used = end;
    }
    const std::uint32_t inRow = static_cast<std::uint32_t>(end - m_rowStarts.back());
    if (inRow > 0xFF && m_endWidth == 1)
        widenEnds(inRow > 0xFFFF ? 4 : 2);
    else if (inRow > 0xFFFF && m_endWidth == 2)
        widenEnds(4);
    if (m_endWidth == 1) {
        m_ends.push_back(static_cast<std::uint8_t>(inRow));
    } else {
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

void Recordset::appendFieldText(const QString &text)
{
    const QByteArray b = m_encoding == TextEncoding::Utf8 ? text.toUtf8() : platform::cp949::encode(text);
    appendField(b.constData(), static_cast<std::size_t>(b.size()));
}

void Recordset::finish()
{
    if (static_cast<std::size_t>(m_bytes.capacity()) != m_used) {
        m_bytes.truncate(static_cast<qsizetype>(m_used));
        m_bytes.squeeze();
    }
    m_ends.shrink_to_fit();
    m_rowStarts.shrink_to_fit();
    m_row = 0;
}

int Recordset::RecordCount() const
{
    if (m_state == 0)
        return -1;
    return m_columns.empty() ? 0 : static_cast<int>(m_fields / m_columns.size());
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

QString Recordset::decode(std::size_t row, std::size_t column) const
{
    const std::size_t cell = row * m_columns.size() + column;
    const std::uint32_t begin = column == 0 ? 0 : fieldEnd(cell - 1);
    const std::uint32_t end = fieldEnd(cell);
    const char *p = m_bytes.constData() + m_rowStarts[row] + begin;
    const qsizetype n = static_cast<qsizetype>(end - begin);
    if (m_encoding == TextEncoding::Utf8)
        return QString::fromUtf8(p, n);
    return platform::cp949::decode(p, n);
}

QString Recordset::Value(int row, int column) const
{
    requireOpen("Value");
    checkedColumn(column);
    if (row < 0 || row >= RecordCount())
        throw DbError(3021, QStringLiteral("Value"),
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    return decode(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

QString Recordset::Fields(int index) const
{
    return Value(m_row, index);
}

int Recordset::FieldIndex(const QString &name) const
{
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
    m_bytes = QByteArray();
    m_used = 0;
    m_fields = 0;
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
    std::size_t n = sizeof(*this) + static_cast<std::size_t>(m_bytes.capacity()) + m_ends.capacity()
                    + m_rowStarts.capacity() * sizeof(std::uint32_t);
    for (const Column &c : m_columns)
        n += sizeof(Column) + static_cast<std::size_t>(c.name.capacity()) * 2;
    return n;
}
