#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the address helpers need of the zip-code search window `frmZipcode`.
// Creating one is loading the window (Post and Addr empty); destroying it
// unloads it.
class ZipcodePicker {
public:
    // NotRead: the search could not be made (its box has been shown), which
    // says nothing of the address.
    enum InitResult : quint8 { NotFound = 0, OneFound = 1, PickNeeded = 2, NotRead = 3 };

    virtual ~ZipcodePicker() = default;
    // Puts sData into the search field and searches when it is not empty.
    // 1: exactly one address found and taken; 2: nothing typed or several
    // found, the window is to be shown; 0: nothing found; 3: not searched.
    virtual quint8 InitForm(const QString &sData = QString()) = 0;
    // Shows the window modally over owner (none: over no window) until the
    // user picks an address or closes it.
    virtual void ShowModal(QWidget *owner) = 0;
    // The picked zip code ("000-000" for six digits); empty without a pick.
    virtual QString Post() const = 0;
    // Province, district and town of the picked address, joined by blanks.
    virtual QString Addr() const = 0;
};

using ZipcodePickerFactory = std::function<std::unique_ptr<ZipcodePicker>()>;

// The zip-code subsystem installs its window here; tests install a stand-in.
// Returns the factory that was installed before.
ZipcodePickerFactory SetZipcodePickerFactory(ZipcodePickerFactory factory);
// A new picker, or none when no window has been installed.
std::unique_ptr<ZipcodePicker> NewZipcodePicker();
