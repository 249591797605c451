#pragma once

#include "platform/servicehandle.h"

#include <QColor>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QWidget;

// The desktop's open-file and colour choosers. Tests install a recorder
// that answers for the user.
namespace platform {

struct OpenFileRequest {
    QString title;
    QString folder;   // where the chooser starts
    QString fileName; // the name it proposes
    QString filter;   // Qt form: "Pictures (*.bmp *.jpg)"
};

struct ColorRequest {
    QString title;
    QColor initial;
};

class CommonDialogService {
public:
    virtual ~CommonDialogService() = default;
    // The chosen file, or the empty text when the user cancelled.
    virtual QString openFile(QWidget *parent, const OpenFileRequest &request) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> chooseColor(QWidget *parent, const ColorRequest &request) = 0;
};

class QtCommonDialogService : public CommonDialogService {
public:
    QString openFile(QWidget *parent, const OpenFileRequest &request) override;
    std::optional<QColor> chooseColor(QWidget *parent, const ColorRequest &request) override;
};

// Answers from queues; an empty queue answers as a cancel.
class RecordingCommonDialogService : public CommonDialogService {
public:
    QString openFile(QWidget *parent, const OpenFileRequest &request) override;
    std::optional<QColor> chooseColor(QWidget *parent, const ColorRequest &request) override;

    std::deque<QString> fileAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    QList<OpenFileRequest> fileRequests;
    QList<ColorRequest> colorRequests;
};

CommonDialogService &commonDialogs();
std::unique_ptr<CommonDialogService> setCommonDialogs(std::unique_ptr<CommonDialogService> service);

using ScopedDialogRecorder = ScopedRecorder<RecordingCommonDialogService, &setCommonDialogs>;

} // namespace platform
