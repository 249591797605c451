#include "platform/commondialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

namespace platform {
namespace {

std::unique_ptr<CommonDialogService> &current()
{
    static std::unique_ptr<CommonDialogService> service = std::make_unique<QtCommonDialogService>();
    return service;
}

} // namespace

QString QtCommonDialogService::openFile(QWidget *parent, const OpenFileRequest &request)
{
    QString start = request.folder;
    if (!request.fileName.isEmpty())
        start = QDir(request.folder).filePath(request.fileName);
    return QFileDialog::getOpenFileName(parent, request.title, start, request.filter);
}

std::optional<QColor> QtCommonDialogService::chooseColor(QWidget *parent, const ColorRequest &request)
{
    const QColor chosen = QColorDialog::getColor(request.initial, parent, request.title);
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
    return *current();
}

std::unique_ptr<CommonDialogService> setCommonDialogs(std::unique_ptr<CommonDialogService> service)
{
    std::unique_ptr<CommonDialogService> previous = std::move(current());
    current() = std::move(service);
    return previous;
}

ScopedDialogRecorder::ScopedDialogRecorder()
{
    auto recorder = std::make_unique<RecordingCommonDialogService>();
    m_recorder = recorder.get();
    m_previous = setCommonDialogs(std::move(recorder));
}

ScopedDialogRecorder::~ScopedDialogRecorder()
{
    setCommonDialogs(std::move(m_previous));
}

} // namespace platform
