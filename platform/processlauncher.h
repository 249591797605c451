#pragma once

#include "platform/servicehandle.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// Starting outside programs: always a program path (or a bare name looked
// up in PATH) with an argument list, never a command line for a shell.
// Tests install a recorder instead of starting anything.
namespace platform {

struct ProcessStart {
    QString program;
    QStringList arguments;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Whether a program file exists at the path.
    virtual bool programExists(const QString &path) const = 0;
    // The program a bare name starts (looked up in PATH); "" when none.
    virtual QString findProgram(const QString &name) const = 0;
    // Starts without waiting; false when the program could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    bool programExists(const QString &path) const override;
    QString findProgram(const QString &name) const override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

// Records starts. Programs exist when listed in `present` (a bare name
// listed there is found as itself); a start of a program listed in
// `failing` reports failure.
class RecordingProcessLauncher : public ProcessLauncher {
public:
    bool programExists(const QString &path) const override { return present.contains(path); }
    QString findProgram(const QString &name) const override { return present.contains(name) ? name : QString(); }
    bool startDetached(const QString &program, const QStringList &arguments) override;

    QSet<QString> present;
    QSet<QString> failing;
    QList<ProcessStart> started;
};

ProcessLauncher &processLauncher();
std::unique_ptr<ProcessLauncher> setProcessLauncher(std::unique_ptr<ProcessLauncher> launcher);

using ScopedLaunchRecorder = ScopedRecorder<RecordingProcessLauncher, &setProcessLauncher>;

} // namespace platform
