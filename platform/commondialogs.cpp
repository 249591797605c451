/*
 * Implements the file and colour choosers twice: over the Qt dialogs, and as a recorder that logs
 * each request and pops its queued answer. commonDialogs and setCommonDialogs reach whichever one
 * the service handle holds, so a test swaps the recorder in and gets the previous service back.
 */
#include "platform/commondialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

namespace platform {
namespace {

using Dialogs = ServiceHandle<CommonDialogService, QtCommonDialogService>;

} // namespace

QString QtCommonDialogService::openFile(QWidget *parent, const OpenFileRequest &request)
{
    QString start = request.folder;
    // A proposed name is joined to the folder so the chooser starts on that file; without one it
    // starts in the folder itself.
    if (!request.fileName.isEmpty())
        start = QDir(request.folder).filePath(request.fileName);
    return QFileDialog::getOpenFileName(parent, request.title, start, request.filter);
}

std::optional<QColor> QtCommonDialogService::chooseColor(QWidget *parent, const ColorRequest &request)
{
    const QColor chosen = QColorDialog::getColor(request.initial, parent, request.title);
    // QColorDialog gives an invalid colour on cancel, which becomes nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

QString RecordingCommonDialogService::openFile(QWidget *, const OpenFileRequest &request)
{
    fileRequests.append(request);
    if (fileAnswers.empty())
        return QString();
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<QColor> RecordingCommonDialogService::chooseColor(QWidget *, const ColorRequest &request)
{
    colorRequests.append(request);
    if (colorAnswers.empty())
        return std::nullopt;
    std::optional<QColor> answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

CommonDialogService &commonDialogs()
{
    return Dialogs::get();
}

std::unique_ptr<CommonDialogService> setCommonDialogs(std::unique_ptr<CommonDialogService> service)
{
    return Dialogs::swap(std::move(service));
}

} // namespace platform
