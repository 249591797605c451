#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One table of an Access file, read whole: column names, which columns
// are numbers, and every value as text, row after row.
struct MdbTableData {
    QStringList columns;
    std::vector<bool> numeric;
    std::vector<int> sizes;
    std::vector<QString> cells; // rows * columns.size()

    int rowCount() const { return columns.isEmpty() ? 0 : static_cast<int>(cells.size() / columns.size()); }
    const QString &cell(int row, int column) const
    {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns.size())
                     + static_cast<std::size_t>(column)];
    }
    int columnIndex(const QString &name) const; // ignoring case; -1 when absent
};

// An open Access file (Jet 3 or Jet 4), read through libmdb. Text comes
// back as UTF-8; Korean Jet 3 files are read as CP949.
class AccessFile {
public:
    // Raises MdbError when the file is missing or not an Access file.
    static std::unique_ptr<AccessFile> open(const QString &path);
    ~AccessFile();
    AccessFile(const AccessFile &) = delete;
    AccessFile &operator=(const AccessFile &) = delete;

    // Reads a user table whole; raises MdbError 3011 when there is none.
    std::shared_ptr<const MdbTableData> readTable(const QString &name);

private:
    explicit AccessFile(void *handle) : m_handle(handle) {}
    void *m_handle; // MdbHandle, kept out of this header (glib)
};
