#include "zipfixture.h"

#include "database/dbtransaction.h"
#include "support/lockwaits.h"
#include "zipcode/specialzipstore.h"

#include <atomic>
#include <thread>

using namespace ziptest;
using zipcode::SpecialZipStore;
using zipcode::ZipPickRecord;

namespace {

class SpecialZipSessionsTest : public ZipRunWithDb {
protected:
    void SetUp() override
    {
        ZipRunWithDb::SetUp();
        // The other station lets go as soon as ours is seen waiting; a busy
        // machine may take over a second to get there.
        SetBackOfficeLockWaitSeconds(30);
    }
    void TearDown() override
    {
        SetBackOfficeLockWaitSeconds(1);
        ZipRunWithDb::TearDown();
    }
};

} // namespace

// Two stations of 부산지사 (code 3) add the same area at once: both count
// none, the other inserts it first and ours meets that row with its insert.
// The pair is the key: ours leaves that row alone, says nothing, and keeps
// the rest of its add, where a plain insert would end all of it in a
// duplicate-key box.
TEST_F(SpecialZipSessionsTest, TwoStationsAddingTheSameAreaAtOnce)
{
    TestDatabase other(db, TestDatabase::Session{});
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    LockWaits watch;
    ASSERT_TRUE(watch.ok()) << watch.error().toStdString();
    const qulonglong ours = qulonglong(g_oMySQL[0]->thread_id());

    // The other station's add up to its insert, not yet committed.
    ASSERT_TRUE(other.exec("START TRANSACTION"));
    ASSERT_FALSE(other.rows("SELECT code FROM local_office WHERE code = 3 LOCK IN SHARE MODE").isEmpty());
    ASSERT_EQ(other.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3 AND zipseq = 7001"), "0");
    ASSERT_TRUE(other.exec("INSERT IGNORE INTO specialzip (c_loffice, zipseq) VALUES (3, 7001)"));

    // It commits once ours is seen waiting for that row's lock.
    std::atomic<bool> sawOursWait{false};
    std::atomic<bool> oursDone{false};
    std::thread otherStation([&] {
        sawOursWait = watch.seenBySession(ours, "INSERT IGNORE INTO specialzip %", [&] { return oursDone.load(); });
        other.exec("COMMIT");
    });
    const ZipPickRecord same{QStringLiteral("612-901"), QStringLiteral("부산"), QStringLiteral("해운대구"),
                             QStringLiteral("중동"), QString(), QStringLiteral("7001")};
    const ZipPickRecord fresh{QStringLiteral("612-902"), QStringLiteral("부산"), QStringLiteral("해운대구"),
                              QStringLiteral("중동"), QStringLiteral("1"), QStringLiteral("7002")};
    const QList<ZipPickRecord> added = SpecialZipStore::AddPicked(3, zipcode::JoinPickRecords({same, fresh}));
    oursDone = true;
    otherStation.join();

    EXPECT_TRUE(sawOursWait) << "ours " << ours << ": " << watch.error().toStdString();
    QStringList addedSeqs;
    for (const ZipPickRecord &r : added)
        addedSeqs << r.seq;
    EXPECT_EQ(addedSeqs.join(u',').toStdString(), "7002");
    EXPECT_EQ(added.value(0), fresh);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3 AND zipseq = 7001"), "1");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3 AND zipseq = 7002"), "1");
}
