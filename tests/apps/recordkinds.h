#pragma once

// What the record windows' tests work on.
#include "common/appstate.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QByteArrayList>

#include <gtest/gtest.h>

// The head office's administrator logged in: every record list shows its
// rows and allows adding and deleting.
inline void LogInAsAdministrator()
{
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_iCodeLen = 6;
    g_iUserCode = 1;
    g_iLOfficeCode = 1;
    g_iOfficeCode = 1;
    g_sLoginID = QStringLiteral("ADMIN");
}

// Branch 2 with store 2, and code 3 of each kind (branch, store, user,
// customer, product class, product), free of references. The products
// belong to productStore.
inline void InsertRecordKinds(TestDatabase &db, int productStore)
{
    const QByteArray store = QByteArray::number(productStore);
    const QByteArrayList statements{
        "INSERT INTO local_office (code, mcode, mname) VALUES (2, '000002', 'main'), (3, '000003', 'spare')",
        "INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '020001', 2, 'shop'), (3, '020002', 2, 'spare')",
        "INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name) "
        "VALUES (3, '000003', 0, 1, 2, 'spare', '', 'spare')",
        "INSERT INTO t_customer (code, mcode, name) VALUES (3, '000003', 'spare')",
        "INSERT INTO t_prodclass (code, mname, c_office) VALUES (2, 'used', 1), (3, 'spare', 1)",
        "INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname) VALUES (2, '000002', " + store
            + ", 2, 'used'), (3, '000003', " + store + ", 2, 'spare')",
    };
    for (const QByteArray &sql : statements)
        ASSERT_TRUE(db.exec(sql)) << sql.constData() << db.error().toStdString();
}
