#pragma once

#include <QString>

// Starting the outside backup program beside this one, at most once a run,
// after telling it through the settings which database to back up.

// The backup program has been started in this run.
extern bool g_bBackUpStarted;

// The backup program's argument for a kind: "" for 0 and unknown kinds,
// "SERVERUP" (1), "AS" (2), "HDDAUTO" (3).
QString GetBackUpParam(long lKind);
// The kind's name in the question's title: "서버" (1), "AS" (2), else "하드".
QString BackUpKindName(long lKind);
QString BackUpProgramPath();

// True when the backup program was started. Asks first unless bNoAsk; with
// sFrmName, every other window is unloaded before the start; with sDBPath,
// "Backup" / "DB경로" / "경로" is set to it.
bool ExecBackUp(long lKind, bool bNoAsk, const QString &sFrmName, const QString &sDBPath);

// Tests start from a fresh run.
void ResetBackUpState();
