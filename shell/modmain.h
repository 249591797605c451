#pragma once

#include <QString>

#include <functional>

// Vadidezu's start and end: one copy per user, the connection in direct or
// launcher mode, the services of the run, and the first window.

// The database port of the run ("Port" of the connection settings).
extern int g_iDBPort;

// The start procedure. False when the program has already ended (another
// copy runs, or the start failed) and no event loop is to run.
bool Main();
void StartUp();
// True when the database is open.
bool InitApp();
void DestroyApp();

// Ends the program at once: the event loop stops (or, before it runs, is not
// entered). Tests install a handler of their own to watch it.
void EndProgram();
bool ProgramEnded();
using EndProgramHandler = std::function<void()>;
// Returns the handler installed before; none means the default.
EndProgramHandler SetEndProgramHandler(EndProgramHandler handler);
// A fresh run for tests: not ended, and the single-instance lock released.
void ResetProgramState();

// The windows start-up opens, replaceable so tests can watch the order.
struct StartUpWindows {
    std::function<void()> ShowLogin; // FrmLogin, non-modal
    std::function<void()> ShowMain;  // frmMain, loaded and shown
};
StartUpWindows SetStartUpWindows(StartUpWindows windows);

// Opens the main window of a logged-in user; the login window and start-up
// call it.
void ShowMainWindow();

// Fills in what the main window needs of start-up: the user's state read,
// the re-login window and the release of the services at its end.
void InstallMainWindowHooks();
