#pragma once

#include "database/mdbtable.h"
#include "database/recordset.h"

#include <QString>

#include <map>
#include <memory>

// Codes the callers pass through, kept with the desktop's values.
constexpr int adOpenForwardOnly = 0;
constexpr int adLockReadOnly = 1;
constexpr int adCmdText = 1;
constexpr int adUseServer = 2;
constexpr int adUseClient = 3;

// A connection to a local Access file, in place of the desktop's data
// objects with the Jet provider. A table is read once per open connection
// and queried in memory; reopening reads the file afresh.
class MdbConnection {
public:
    QString ConnectionString;
    int ConnectionTimeout = 15;
    int CursorLocation = adUseServer;

    int State() const { return m_file ? 1 : 0; }
    // Opens the file named by "Data Source=" of the connection string;
    // raises MdbError when it is missing or not an Access file.
    void Open();
    void Close();

    // Runs a query (see MdbQuery); raises MdbError.
    RecordsetPtr execute(const QString &sql);

    // The "Data Source" and "Jet OLEDB:Database Password" parts.
    QString dataSource() const;
    QString password() const;

private:
    QString part(const QString &key) const;

    std::unique_ptr<AccessFile> m_file;
    std::map<QString, std::shared_ptr<const MdbTableData>> m_tables; // by lower-case name
};
