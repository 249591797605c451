/*
 * Tests the update of the zip-code file: RunZipUpdate asks a yes/no question, fetches an archive
 * from a loopback HTTP server whose base is stored as ZipcodeServerURL, and on success puts the
 * archived file in place, ending with a done or failed box. Cases check the outcome, the boxes in
 * order, whether the file's inode changed, that the connection still answers and that no stray
 * file is left. Others cover the time limit, the missing-file path, the URL built from the
 * setting, each dialog's own connection and the rule that only a whole body counts as downloaded.
 */
#include "zipfixture.h"

#include "database/modadodb.h"
#include "controls/spread/spreadgrid.h"
#include "support/loopbackhttpserver.h"
#include "platform/settingsstore.h"
#include "zipcode/ui/frmzipcode.h"
#include "zipcode/ui/frmzipcodesp.h"
#include "zipcode/zipupdate.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <zip.h>

using namespace ziptest;
using zipcode::UpdateOutcome;
using zipcode::ZipWindow;

namespace {

// The path requested below the server's scheme and host.
const QString kArchive = QStringLiteral("/download/zipcode/adozip/dbPost.zip");
// The question, done and failed texts, compared exactly.
const QString kQuestion = QStringLiteral("정말 최신 우편번호로 업그레이드 하시겠습니까?\r\n\r\n"
                                         "컴퓨터환경에 따라 수분의 시간이 소요될수 있으며,\r\n"
                                         "업그레이드 도중 다른작업은 할 수 없습니다.");
const QString kDone = QStringLiteral("우편번호 최신 업그레이드가 정상적으로 완료 되었습니다.");
const QString kFailed = QStringLiteral("우편번호 최신 업그레이드 실패하였습니다.");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive made here, entries by name.
QByteArray makeZip(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int err = 0;
    // The archive is built in a temporary folder and read back as bytes; an empty array means it
    // could not be made.
    zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    for (const auto &e : entries) {
        // With freep 0 libzip does not take the bytes, which it reads at zip_close, so entries
        // must outlive that call.
        zip_source_t *src = zip_source_buffer(z, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        // Names go in as given, so entries with "../" or "/" paths are stored that way.
        zip_file_add(z, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(z) != 0)
        return {};
    return readAll(dir.filePath(QStringLiteral("a.zip")));
}

// Notes when each box shows.
class TimedBoxes : public platform::RecordingMessageBoxService {
public:
    int show(const platform::MessageBoxRequest &request) override
    {
        // Elapsed milliseconds are noted before the box is shown, so at[i] belongs to the i-th
        // box.
        at.append(clock.elapsed());
        return RecordingMessageBoxService::show(request);
    }
    QElapsedTimer clock;
    QList<qint64> at;
};

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    // 0 when stat fails; a changed inode means another file now stands at the path rather than the
    // old one rewritten.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class ZipUpdateTest : public ZipRun {
protected:
    void SetUp() override
    {
        ZipRun::SetUp();
        // Points every update at the loopback server.
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ZipcodeServerURL"), server.base());
        // A download that goes through never meets the limit, however slow
        // the machine; the stalled one sets a short limit of its own.
        setDownloadLimit(QStringLiteral("60"));
    }

    void setDownloadLimit(const QString &seconds)
    {
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ZipcodeDownloadTimeout"), seconds);
    }

    // Rows of the kind's connection with the zip code; -1 when it cannot answer.
    int answers(ZipWindow kind, const QString &zip = QStringLiteral("135-080"))
    {
        RecordsetPtr rs;
        // Boxes from a failing open go to this recorder and stay out of the case's own list.
        platform::ScopedMessageRecorder quiet;
        if (!OpenMDBRecordset(zipcode::ZipConnection(kind), rs,
                              QStringLiteral("SELECT ZIPCODE FROM Post WHERE ZIPCODE = '") + zip + QStringLiteral("'")))
            return -1;
        return rs->RecordCount();
    }

    QStringList dbsFolder() const
    {
        // Files only, so a leftover temporary file would show up here.
        return QDir(zipcode::ZipFileFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    zipcode::UpdateResult update(ZipWindow kind = ZipWindow::Lookup)
    {
        // Queues Yes for the question that opens the update.
        boxes->answerNext(platform::IdYes);
        return zipcode::RunZipUpdate(kind);
    }

    LoopbackHttpServer server;
};

} // namespace

TEST_F(ZipUpdateTest, AGoodArchiveReplacesTheFileAndEveryFailureKeepsTheOldOne)
{
    VDZ_REQUIRE_ZIP_FILE();
    const QByteArray mdb = readAll(realFile());
    struct Case {
        const char *name;
        std::function<void(LoopbackHttpServer &)> serve;
        bool updated;
    } cases[] = {
        {"good archive", [&](LoopbackHttpServer &s) { s.route(kArchive, 200, makeZip({{"dbPost.mdb", mdb}})); }, true},
        {"entries with a path only",
         [&](LoopbackHttpServer &s) {
             // No entry is plainly named dbPost.mdb, so nothing is taken, and none of these paths
             // may be written.
             s.route(kArchive, 200, makeZip({{"../dbPost.mdb", mdb}, {"sub/dbPost.mdb", mdb}, {"/tmp/dbPost.mdb", mdb}}));
         },
         false},
        {"not found", [](LoopbackHttpServer &s) { s.route(kArchive, 404, "no such file"); }, false},
        {"no archive", [](LoopbackHttpServer &s) { s.route(kArchive, 200, "<html>maintenance</html>"); }, false},
        {"cut archive", [&](LoopbackHttpServer &s) { s.route(kArchive, 200, makeZip({{"dbPost.mdb", mdb}}).left(100000)); },
         false},
        {"not an access file", [](LoopbackHttpServer &s) { s.route(kArchive, 200, makeZip({{"dbPost.mdb", QByteArray(65536, 'x')}})); },
         false},
        {"dropped download",
         [&](LoopbackHttpServer &s) {
             HttpReply r;
             r.body = makeZip({{"dbPost.mdb", mdb}});
             // The connection closes halfway through the body.
             r.cutAfter = r.body.size() / 2;
             s.route(kArchive, r);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a connection that answers; after the good case the next ones start
        // from the replaced file.
        ASSERT_EQ(answers(ZipWindow::Lookup), 1);
        const ino_t before = inodeOf(zipcode::ZipFilePath());
        c.serve(server);
        boxes->shown.clear();

        const zipcode::UpdateResult result = update();
        EXPECT_EQ(result.outcome, c.updated ? UpdateOutcome::Updated : UpdateOutcome::Failed);
        EXPECT_TRUE(result.fileFound);
        ASSERT_EQ(boxTexts(), (QStringList{kQuestion, c.updated ? kDone : kFailed}));
        EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Question);
        // The question is shown with a question icon and default button 2; the result box has no
        // icon.
        EXPECT_EQ(boxes->shown[0].defaultButton, 2);
        EXPECT_EQ(boxes->shown[1].icon, platform::MsgIcon::None);
        EXPECT_EQ(boxes->shown[1].title, QStringLiteral("Vadidezu"));
        // The file is replaced only on success.
        EXPECT_EQ(inodeOf(zipcode::ZipFilePath()) != before, c.updated);
        // After success or failure the connection answers from a file that reads.
        EXPECT_EQ(answers(ZipWindow::Lookup), 1);
        // No temporary file stays, and no entry was written anywhere.
        EXPECT_EQ(dbsFolder(), QStringList{QStringLiteral("dbPost.mdb")});
        EXPECT_FALSE(QFileInfo::exists(m_data.filePath(QStringLiteral("dbPost.mdb"))));
        EXPECT_FALSE(QFileInfo::exists(m_data.filePath(QStringLiteral("dbs/sub"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/dbPost.mdb")));
    }
}

TEST_F(ZipUpdateTest, AServerThatStallsIsGivenUpAfterTheTimeLimit)
{
    VDZ_REQUIRE_ZIP_FILE();
    server.stall(kArchive);
    // A stalled server and a one-second limit.
    setDownloadLimit(QStringLiteral("1"));
    {
        // The wait is from the question to the failure box: reading the file
        // again afterwards takes long on a loaded machine and is not timed.
        platform::ScopedRecorder<TimedBoxes, &platform::setMessageBoxes> timed;
        timed->clock.start();
        timed->answerNext(platform::IdYes);
        EXPECT_EQ(zipcode::RunZipUpdate(ZipWindow::Lookup).outcome, UpdateOutcome::Failed);
        ASSERT_EQ(timed->texts(), (QStringList{kQuestion, kFailed}));
        // Under 20 s proves the 1 s setting was used, not the 60 s default.
        EXPECT_LT(timed->at[1] - timed->at[0], 20000); // the limit is 1 s, the default 60 s
    }
    EXPECT_EQ(answers(ZipWindow::Lookup), 1);
    EXPECT_EQ(dbsFolder(), QStringList{QStringLiteral("dbPost.mdb")});
}

TEST_F(ZipUpdateTest, WithoutAFileTheUpdatePlacesOneAndAFailureWarnsAgain)
{
    // The file is not placed, so the folder starts without it.
    if (!haveRealFile())
        GTEST_SKIP() << "no dbPost.mdb fixture";
    // With no file there is no connection, and the first opening raises one box.
    EXPECT_EQ(zipcode::ZipConnection(ZipWindow::Lookup), nullptr);
    EXPECT_EQ(boxes->shown.size(), 1); // the missing file, at the first opening

    server.route(kArchive, 404, "gone");
    boxes->shown.clear();
    zipcode::UpdateResult result = update();
    EXPECT_EQ(result.outcome, UpdateOutcome::Failed);
    EXPECT_FALSE(result.fileFound);
    // A failed update without a file warns again of the missing path after the failure box.
    EXPECT_EQ(boxTexts(), (QStringList{kQuestion, kFailed,
                                       QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + zipcode::ZipFilePath()}));

    // Removing the folder makes the update create it.
    QDir(zipcode::ZipFileFolder()).removeRecursively();
    server.route(kArchive, 200, makeZip({{"dbPost.mdb", readAll(realFile())}}));
    boxes->shown.clear();
    result = update();
    EXPECT_EQ(result.outcome, UpdateOutcome::Updated);
    EXPECT_TRUE(result.fileFound);
    EXPECT_EQ(boxTexts(), (QStringList{kQuestion, kDone}));
    EXPECT_EQ(answers(ZipWindow::Lookup), 1);
    // The last request was for the archive path.
    EXPECT_EQ(server.requests().last().path(), kArchive.toUtf8());
}

TEST_F(ZipUpdateTest, NoAsksNothingOfTheServer)
{
    boxes->answerNext(platform::IdNo);
    EXPECT_EQ(zipcode::RunZipUpdate(ZipWindow::Lookup).outcome, UpdateOutcome::Declined);
    // Declining sends no request at all.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(ZipUpdateTest, TheServerSettingGivesSchemeAndHostOnly)
{
    struct Case {
        const char *name;
        QString setting;
        QString url;
    } cases[] = {
        {"host alone is https", QStringLiteral("zip.example.com"), QStringLiteral("https://zip.example.com/download/zipcode/adozip/dbPost.zip")},
        {"path dropped", QStringLiteral("http://zip.example.com:8080/other?x=1"),
         QStringLiteral("http://zip.example.com:8080/download/zipcode/adozip/dbPost.zip")},
        {"no web address", QStringLiteral("file:///etc/passwd"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ZipcodeServerURL"), c.setting);
        EXPECT_EQ(zipcode::ZipUpdateUrl().toString(), c.url);
    }
    platform::settings::remove(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ZipcodeServerURL"));
    // With no setting the default address still uses https.
    EXPECT_EQ(zipcode::ZipUpdateUrl().scheme(), QStringLiteral("https"));
}

TEST_F(ZipUpdateTest, EachDialogUpdatesOnItsOwnConnection)
{
    if (!haveRealFile())
        GTEST_SKIP() << "no dbPost.mdb fixture";
    frmZipcode lookup;
    QString sParam;
    frmZipcodeSP multi(sParam);
    // Each dialog opens the connection of its own kind and warns of the missing file once.
    EXPECT_EQ(boxes->shown.size(), 2); // each kind told of the missing file once

    server.route(kArchive, 200, makeZip({{"dbPost.mdb", readAll(realFile())}}));
    multi.show();
    boxes->answerNext(platform::IdYes);
    // The multi-pick dialog's button updates only its own connection, runs no search and stays
    // open.
    QTest::mouseClick(multi.btnDBUpdate(), Qt::LeftButton);
    EXPECT_EQ(boxes->lastText(), kDone);
    EXPECT_TRUE(multi.isVisible());
    EXPECT_EQ(multi.spList()->sheet()->maxRows(), 0); // no new search
    EXPECT_EQ(answers(ZipWindow::MultiPick), 1);
    EXPECT_EQ(zipcode::ZipConnection(ZipWindow::Lookup), nullptr); // untouched

    // A failed update of the lookup dialog without its file closes it.
    server.route(kArchive, 404, "gone");
    lookup.show();
    boxes->answerNext(platform::IdYes);
    // The file is moved away before the lookup dialog's failed update, so the missing-file warning
    // follows and the dialog closes.
    QFile::rename(zipcode::ZipFilePath(), zipcode::ZipFilePath() + QStringLiteral(".away"));
    QTest::mouseClick(lookup.btnDBUpdate(), Qt::LeftButton);
    EXPECT_TRUE(boxTexts().endsWith(QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + zipcode::ZipFilePath()));
    EXPECT_FALSE(lookup.isVisible());
}

// A download is whole or it failed: a connection closed short of the
// announced length counts as failed even when the network library, noticing
// the close late, ends it without an error. Which it does depends on timing,
// so the cut one is fetched many times.
TEST(ZipDownloadTest, OnlyAWholeBodyCountsAsDownloaded)
{
    LoopbackHttpServer server;
    // 300003 bytes, so the cut after 300 is far short of the announced length.
    const QByteArray body = QByteArray(300000, 'z') + "end";
    server.route(QStringLiteral("/whole"), 200, body);
    HttpReply cut;
    cut.body = body;
    cut.cutAfter = 300;
    server.route(QStringLiteral("/cut"), cut);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name with a space and non-ASCII letters.
    const QString file = dir.filePath(QStringLiteral("받은 파일.zip"));

    // The whole body downloads within the 60000 ms limit and lands byte for byte.
    EXPECT_TRUE(zipcode::DownloadFile(server.url(QStringLiteral("/whole")), file, 60000));
    EXPECT_EQ(readAll(file), body);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(zipcode::DownloadFile(server.url(QStringLiteral("/cut")), file, 60000));
    }
    // Nothing asked the server to pack the bytes another way.
    for (const HttpRequest &r : server.requests())
        EXPECT_EQ(r.header("Accept-Encoding"), QByteArray("identity"));
}
