#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/widgets/TDropDownList.h"

class QFocusEvent;
class TComPort;
class TPortDescriber;
class TPortSource;

// The port selector: a drop-down list (no typing) of the machine's serial ports, bound to a port
// object. A user's pick that moves the selection is written to the port object's Port first; only
// then OnChange runs. Taking the entry that is already selected is no pick. The list is read when
// ComProperty becomes cpPort and again each time the user opens it or moves the keyboard focus to
// it, so that it follows what is plugged in and the arrow keys pick from what is there; no device
// is opened for it.
//
// The open list draws each entry as its name followed by what the system tells of the device
// ("ttyUSB0 — FT232R USB UART (FTDI)"), read with the list, and is widened to its longest line;
// the entry's accessible name says the same. Everything else (the entries' texts, the closed
// field, what a pick writes to the port object) is the name alone.
//
// Lifetime: the selector reads or writes the bound port only inside SetComPort and while it
// handles a user's pick; its destructor does not touch the port. An owner that destroys the port
// first must therefore not let the selector handle input afterwards: unbind it
// (SetComPort(nullptr)) or destroy the selector first.
class TComComboBox : public TDropDownList {
    Q_OBJECT
public:
    enum TComProperty { cpNone, cpPort };

    // `source` lists the ports (nullptr: the machine's sysfs listing). Not owned; it is read
    // whenever the list is opened, so it must outlive the selector.
    explicit TComComboBox(QWidget* parent = nullptr, TPortSource* source = nullptr);
    ~TComComboBox() override;

    TComProperty ComProperty() const { return comProperty_; }
    // cpPort runs the port listing; cpNone empties the list. The same value again does nothing.
    void SetComProperty(TComProperty property);

    bool AutoApply() const { return autoApply_; }
    // On: a pick is written to the port object at once. Off: a pick only runs OnChange.
    void SetAutoApply(bool on);

    QString Text() const { return currentText(); }
    // Selects the first entry equal to `text` ignoring letter case; otherwise changes nothing.
    void SetText(const QString& text);

    int ItemIndex() const { return currentIndex(); }
    // -1 (or any index outside the list) clears the selection.
    void SetItemIndex(int index);

    // Where the open list's descriptions come from (not owned; nullptr: the machine's). The
    // present entries are described again at once; entries and selection stay as they are.
    void SetPortDescriber(TPortDescriber* describer);

    TComPort* ComPort() const { return comPort_; }
    // Binds the selector (not owned). Selects the first entry that names the port's device
    // (COM1 and ttyS0 both name /dev/ttyS0), or clears the selection; the port itself is not
    // changed. nullptr unbinds and leaves the selection alone.
    void SetComPort(TComPort* port);

    // With cpPort, reads the port list again before the list opens (a click, Alt+Down or F4).
    // The selected entry stays selected while its name is listed; when nothing is selected
    // then, the entry of the bound port's device is, as at start-up. Runs no OnChange and never
    // touches the port object.
    void showPopup() override;

    // Runs after a user's pick has been written to the port object (never for code changes).
    std::function<void(TComComboBox* sender)> OnChange;
    // Gets the failure of a pick (EComPort from SetPort, then OnChange does not run; or a failure
    // thrown by OnChange): the window routes it to the error box. No exception ever leaves a Qt
    // slot.
    std::function<void(const std::exception& failure)> OnFailure;

protected:
    // The list read again in the same way when the keyboard focus comes to the selector (Tab, a
    // click, code); not when it comes back with the window's activation or as a popup closes,
    // which are no moves to it.
    void focusInEvent(QFocusEvent* event) override;

private:
    std::vector<std::string> ReadPortList() const;
    std::vector<std::string> EntryNames() const;
    void FillEntries(const std::vector<std::string>& names);
    void DescribeEntries();
    void FitOpenListWidth();
    void ListPortsIntoEntries();
    void RefreshEntries();
    void SelectPortName();
    void ApplyPick(int index);

    TPortSource* source_;
    TPortDescriber* describer_ = nullptr;
    std::unique_ptr<TPortDescriber> machineDescriber_;
    TComProperty comProperty_ = cpNone;
    bool autoApply_ = false;
    TComPort* comPort_ = nullptr;
};
