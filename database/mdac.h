#pragma once

#include <QString>

#include <functional>
#include <optional>

// The data-access components the desktop program checked for. Here they
// are always present (we read the Access file ourselves), so the version
// reads as current; tests inject another to reach the install question.
QString GetMDACVersion();
void setMDACVersionForTest(std::optional<QString> version);

// Where the install question sends the user: a setting (application
// g_sAppTitle, section "Config", key "MDACDownloadURL").
QString mdacDownloadAddress();

// Opens an address with the desktop's default handler; tests replace it.
void openAddress(const QString &address);
void setAddressOpenerForTest(std::function<void(const QString &)> opener);
