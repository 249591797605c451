#pragma once

#include "zipcode/zipfile.h"

#include <QString>
#include <QUrl>

#include <functional>

// The update of the zip-code file by download: the archive dbPost.zip from
// the maker's server, its one file dbPost.mdb put over the old file.
namespace zipcode {

// Settings (application g_sAppTitle, section "Config"):
//   "ZipcodeServerURL"       scheme and host of the download server;
//   "ZipcodeDownloadTimeout" seconds without data after which a download
//                            is given up.
// The archive's path on the server is fixed. Invalid when the setting is
// not an http or https address with a host.
QUrl ZipUpdateUrl();
int ZipDownloadTimeoutMs();

// Downloads url into sLocalFile (created or replaced). True when the server
// answered with success and the whole body was written. The window thread
// waits for it with user input held back, as the update says it will.
bool DownloadFile(const QUrl &url, const QString &sLocalFile, int timeoutMs);
// Writes the archive's entry named sEntry into sTarget. Only that exact
// name is taken, so an entry with a folder in its name ("../x", "a/x") is
// never written anywhere. False when there is no such entry or it cannot be
// read whole.
bool ExtractZipEntry(const QString &sArchive, const QString &sEntry, const QString &sTarget);
// An Access file whose table Post has SEQ, ZIPCODE, SIDO, GUGUN, DONG, BUNJI.
bool IsZipCodeFile(const QString &sPath);
// Downloads the archive beside sTargetFile, extracts dbPost.mdb beside it
// and puts it over sTargetFile only once it reads as a zip-code file. The
// folder is created when missing; the old file is left as it was on any
// failure, and the temporary files are removed either way.
bool UpdateZipCodeFile(const QUrl &url, const QString &sTargetFile, int timeoutMs);

enum class UpdateOutcome { Declined, Failed, Updated };
struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::Declined;
    bool fileFound = true; // false: the kind has no file after the update
};
// The update button of a zip window: asks first; on Yes releases the
// window's results (releaseResults), closes the kind's connection, updates,
// tells how it went and reopens the connection (warning again when there is
// no file). The list is not searched again.
UpdateResult RunZipUpdate(ZipWindow kind, const std::function<void()> &releaseResults = {});

} // namespace zipcode
