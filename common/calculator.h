#pragma once

#include <QString>

// The desktop calculator the main window starts. Its program is a setting
// (application g_sAppTitle, section "Config", key "Calculator"), a name found
// on the PATH or a full path. Without the setting, the first of the
// calculators Linux desktops commonly have that is installed.
QString CalculatorProgram();
// Starts it; when it cannot be started, says so and gives false.
bool StartCalculator();
