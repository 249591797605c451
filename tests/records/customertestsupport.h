#pragma once

// What the customer tests share: the schema on a fresh database, connection
// 0 opened on it, boxes, notices and the clock recorded, and the logged-in
// user's codes set.
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/popupnote.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "support/connecteddb.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "support/whenmodal.h"

#include "common/zipcodepicker.h"

#include <QDateTime>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// The zip-code window as the customer dialog meets it: one address found at
// once, or none; the texts searched are kept.
struct CustomerZipLookups {
    QStringList searched;
    bool found = true;
};

class CustomerZipStandIn : public ZipcodePicker {
public:
    explicit CustomerZipStandIn(CustomerZipLookups *log) : m_log(log) {}
    quint8 InitForm(const QString &sData) override
    {
        m_log->searched << sData;
        m_found = m_log->found;
        return m_found ? OneFound : NotFound;
    }
    void ShowModal(QWidget *) override {}
    QString Post() const override { return m_found ? QStringLiteral("135-080") : QString(); }
    QString Addr() const override { return m_found ? QString::fromUtf8("서울 강남구 역삼동") : QString(); }

private:
    CustomerZipLookups *m_log;
    bool m_found = false;
};

// Installs the stand-in for one scope.
class ScopedCustomerZip {
public:
    ScopedCustomerZip()
        : m_previous(SetZipcodePickerFactory([this] { return std::make_unique<CustomerZipStandIn>(&lookups); }))
    {
    }
    ~ScopedCustomerZip() { SetZipcodePickerFactory(std::move(m_previous)); }
    ScopedCustomerZip(const ScopedCustomerZip &) = delete;
    ScopedCustomerZip &operator=(const ScopedCustomerZip &) = delete;

    CustomerZipLookups lookups;

private:
    ZipcodePickerFactory m_previous;
};

class CustomerDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010003");
    }
    void TearDown() override
    {
        DBClose();
        ResetPopupNoteState();
    }

    // Inserts a customer straight into the table; its code.
    int addCustomer(const QByteArray &columns, const QByteArray &values)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_customer (" + columns + ") VALUES (" + values + ")"));
        return db.value("SELECT MAX(code) FROM t_customer").toInt();
    }
    // The notices started, as texts.
    QStringList notices()
    {
        return startedNoticeTexts(*launcher);
    }

    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9))};
};
