/*
 * Replaces the local zip-code file with a freshly downloaded copy. RunZipUpdate asks the user, has
 * the caller release its results, closes the kind's connection, and reopens it after the attempt.
 * UpdateZipCodeFile downloads the archive, extracts dbPost.mdb, checks that it has a Post table
 * with the six expected columns, then renames it over the target. Each step returns false on
 * failure before the rename, so a failed attempt leaves the existing file in place. The server
 * address and the timeout come from the Config section of the settings, with defaults.
 */
#include "zipcode/zipupdate.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/weblinks.h"
#include "database/mdberror.h"
#include "database/mdbtable.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <zip.h>

#include <filesystem>
#include <memory>

namespace zipcode {

namespace {

const QString kArchivePath = QStringLiteral("/download/zipcode/adozip/dbPost.zip");
constexpr int kDefaultTimeoutSeconds = 60;
// Far above any zip-code file; a broken or hostile archive cannot fill the disk.
constexpr zip_uint64_t kMaxEntryBytes = 512ull * 1024 * 1024;

// Reads a key from the Config section of the application's settings, falling back to defaultValue.
QString config(const char *key, const QString &defaultValue)
{
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), defaultValue);
}

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

} // namespace

QUrl ZipUpdateUrl()
{
    QUrl url = WebAddressToUrl(config("ZipcodeServerURL", QStringLiteral("https://www.keltrov.example")));
    // An invalid address is returned as it is; DownloadFile then refuses it.
    if (!url.isValid())
        return url;
    // Only the scheme, host and port of the configured address are kept; path, query and fragment
    // always become the archive's.
    url.setPath(kArchivePath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

int ZipDownloadTimeoutMs()
{
    bool ok = false;
    const int seconds = config("ZipcodeDownloadTimeout", QString::number(kDefaultTimeoutSeconds)).trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative value gives 60 seconds; "90" gives 90000 ms.
    return (ok && seconds > 0 ? seconds : kDefaultTimeoutSeconds) * 1000;
}

bool DownloadFile(const QUrl &url, const QString &sLocalFile, int timeoutMs)
{
    if (!url.isValid())
        return false;
    QFile out(sLocalFile);
    // Truncate, so a shorter download leaves no tail of an older file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // The bytes as sent, so that their count can be held against the
    // announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool written = true;
    qint64 received = 0;
    // received counts every byte read even when a write fails, so the length check and the write
    // check stay separate.
    const auto keep = [&](const QByteArray &chunk) {
        received += chunk.size();
        if (out.write(chunk) != chunk.size())
            written = false;
    };
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] { keep(reply->readAll()); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that already finished would never emit finished again, so the loop is entered only
    // while it is running.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // Drains any data that arrived after the last readyRead.
    keep(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A connection closed early may still end without an error, depending
    // on when the library notices: short of the announced length is cut.
    bool lengthKnown = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // Without a Content-Length header, only the error and the 2xx status decide.
    const bool whole = !lengthKnown || received == announced;
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && whole;
    return out.flush() && written && ok;
}

bool ExtractZipEntry(const QString &sArchive, const QString &sEntry, const QString &sTarget)
{
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(sArchive).constData(), ZIP_RDONLY, &err));
    if (!archive)
        return false;
    const QByteArray wanted = sEntry.toUtf8();
    // The entry is matched by its raw name, ignoring case.
    const zip_int64_t index = zip_name_locate(archive.get(), wanted.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (index < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    // The entry's size must be known and at most kMaxEntryBytes.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > kMaxEntryBytes)
        return false;
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        return false;

    QFile out(sTarget);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0)
            return false; // also a failed checksum at the end
        if (n == 0)
            break;
        total += static_cast<zip_uint64_t>(n);
        // More bytes than the declared size fail at once; fewer fail at the final comparison.
        if (total > st.size || out.write(buffer.constData(), n) != n)
            return false;
    }
    return total == st.size && out.flush();
}

bool IsZipCodeFile(const QString &sPath)
{
    try {
        // Any MdbError from opening the file or reading its Post table gives false.
        const std::unique_ptr<AccessFile> file = AccessFile::open(sPath);
        const std::shared_ptr<const MdbTableData> post = file->readTable(QStringLiteral("Post"));
        for (const char *column : {"SEQ", "ZIPCODE", "SIDO", "GUGUN", "DONG", "BUNJI"})
            if (post->columnIndex(QString::fromLatin1(column)) < 0)
                return false;
        return true;
    } catch (const MdbError &) {
        return false;
    }
}

bool UpdateZipCodeFile(const QUrl &url, const QString &sTargetFile, int timeoutMs)
{
    const QString folder = QFileInfo(sTargetFile).absolutePath();
    // The folder is created first so the temporary files can be made in it.
    if (!platform::paths::makeFolders(folder))
        return false;
    // Both temporary files sit beside the target: the rename stays within
    // one file system, and they go away with these objects.
    QTemporaryFile archive(folder + QStringLiteral("/dbPost.zip.XXXXXX"));
    QTemporaryFile extracted(folder + QStringLiteral("/dbPost.mdb.XXXXXX"));
    // The files are opened only to reserve unique names, then closed so the download and the
    // extraction can write them by name.
    if (!archive.open() || !extracted.open())
        return false;
    archive.close();
    extracted.close();
    if (!DownloadFile(url, archive.fileName(), timeoutMs))
        return false;
    if (!ExtractZipEntry(archive.fileName(), QStringLiteral("dbPost.mdb"), extracted.fileName()))
        return false;
    if (!IsZipCodeFile(extracted.fileName()))
        return false;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(extracted.fileName()).toStdString(),
                            QFile::encodeName(sTargetFile).toStdString(), ec);
    if (ec)
        return false;
    // Only the extracted file is kept; the archive is still removed with its object.
    extracted.setAutoRemove(false); // it is the zip-code file now
    return true;
}

UpdateResult RunZipUpdate(ZipWindow kind, const std::function<void()> &releaseResults)
{
    const QString question = QStringLiteral("정말 최신 우편번호로 업그레이드 하시겠습니까?\r\n\r\n"
                                            "컴퓨터환경에 따라 수분의 시간이 소요될수 있으며,\r\n"
                                            "업그레이드 도중 다른작업은 할 수 없습니다.");
    // Any answer other than Yes returns Declined with fileFound true, releasing and closing
    // nothing.
    if (MsgPlain(question, platform::MsgIcon::Question, platform::MsgButtons::YesNo, 2) != platform::IdYes)
        return {UpdateOutcome::Declined, true};

    if (releaseResults)
        releaseResults();
    // Closed before the replacement so the file is not held open while it is renamed over.
    CloseZipConnection(kind);
    const bool updated = UpdateZipCodeFile(ZipUpdateUrl(), ZipFilePath(), ZipDownloadTimeoutMs());
    MsgPlain(updated ? QStringLiteral("우편번호 최신 업그레이드가 정상적으로 완료 되었습니다.")
                     : QStringLiteral("우편번호 최신 업그레이드 실패하였습니다."));
    // Reopened whether or not the update succeeded; found is false only when no file exists at the
    // path.
    const bool found = ReopenZipConnection(kind);
    return {updated ? UpdateOutcome::Updated : UpdateOutcome::Failed, found};
}

} // namespace zipcode
