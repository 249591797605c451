#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A query result held in memory, detached from the server: columns, rows
// of text fields and a cursor. Values stay in one byte buffer in the
// encoding they arrived in and are decoded when read. Each row keeps where
// it starts and each field where it ends within its row, in as few bytes
// as the widest row needs (one up to 255 bytes a row), so a list of short
// fields costs its bytes plus about one byte a field.
class Recordset {
public:
    enum class TextEncoding { Cp949, Utf8 };

    explicit Recordset(TextEncoding encoding = TextEncoding::Cp949);

    // Building, by the layer only: columns first, then the fields row by
    // row. A field is cut at its first zero byte and loses its leading and
    // trailing blanks; a null pointer is an empty field.
    void addColumn(const QString &name, int size = 0);
    void reserveFields(std::size_t fields);
    // The longest row (its bytes) about to be appended, so the field ends
    // get their width at once rather than widened on the way.
    void reserveRowBytes(std::size_t bytes);
    void appendField(const char *bytes, std::size_t length);
    void appendFieldText(const QString &text);
    // A whole row at once, one field per column (the client library's row
    // and lengths), when no row is half appended.
    void appendRow(const char *const *fields, const unsigned long *lengths);
    // Rows appended so far; the cursor goes back to the first row.
    void finish();

    // Reading. A position or name the table lacks, a read past the last row
    // or a read of a closed table raises DbError.
    QString Fields(int index) const;
    QString Fields(const QString &name) const;
    // The desktop spells it EOF, which is a C macro here.
    bool Eof() const { return m_state == 0 || m_row >= RecordCount(); }
    void MoveNext();
    void MoveFirst() { m_row = 0; }
    int RecordCount() const;
    int State() const { return m_state; }
    void Close();

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    QString FieldName(int index) const;
    int FieldSize(int index) const;
    // Position of a column by name (exact spelling first, then ignoring
    // letter case), -1 when the table has none.
    int FieldIndex(const QString &name) const;
    // Any row, for windows that fill a grid from the whole table.
    QString Value(int row, int column) const;
    // The same field's bytes as they arrived (trimmed), undecoded: for
    // reading numbers and keys of large results without a text each.
    std::string_view Bytes(int row, int column) const;
    int CurrentRow() const { return m_row; }

    // Bytes the table holds, for the benchmark and for curiosity; the
    // field bytes alone (after trimming).
    std::size_t memoryBytes() const;
    std::size_t fieldBytes() const { return m_used; }

private:
    struct Column {
        QString name;
        int size;
    };
    std::uint32_t fieldEnd(std::size_t field) const;
    void widenEnds(unsigned width);
    void startRow();
    void putField(const char *bytes, std::size_t length);
    void growBytes(std::size_t atLeast);
    void requireOpen(const char *operation) const;
    int checkedColumn(int index) const;

    TextEncoding m_encoding;
    std::vector<Column> m_columns;
    struct FreeBytes {
        void operator()(char *p) const;
    };
    std::unique_ptr<char, FreeBytes> m_bytes; // m_capacity bytes, m_used of them in use
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::vector<std::uint32_t> m_rowStarts;   // offset of each row in m_bytes
    std::vector<std::uint8_t> m_ends;         // end of each field within its row, m_endWidth bytes each
    unsigned m_endWidth = 1;
    std::size_t m_fields = 0;
    std::size_t m_column = 0;                 // column of the next field appended
    int m_row = 0;
    int m_state = 1;
};

using RecordsetPtr = std::unique_ptr<Recordset>;
