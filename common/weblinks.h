#pragma once

#include <QString>
#include <QUrl>

// Opening the maker's web pages in the browser. The three addresses are
// settings (application g_sAppTitle, section "Config") with defaults.

QString HomePageAddress();
QString RemoteSupportAddress();
QString InstallerAddress();
// The chain's web site, printed at the foot of every receipt (key
// "ReceiptHomePageURL"); printed as set, without a scheme added.
QString ReceiptWebAddress();

// The address as it is opened: an address without a scheme gets "https://";
// anything but an http or https address with a host gives an invalid URL.
QUrl WebAddressToUrl(const QString &sURL);

// Opens the address in the browser; an address that is not a web address
// is not opened. Nothing is reported either way.
void NavigateURL(const QString &sURL);
// Asks the question first unless bNoAsk; on Yes (or without asking) opens it.
void GoURL(const QString &sURL, const QString &sQuestion, bool bNoAsk);
void GoHomePage();
void GoRemoteSupport();
