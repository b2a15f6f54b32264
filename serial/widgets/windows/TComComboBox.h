#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/widgets/windows/TDropDownList.h"

struct IAccPropServices;
class TComPort;
class TPortDescriber;
class TPortSource;

// The port selector on Windows: a drop-down list of the serial ports that the system lists
// (through a TPortSource), bound to a port object. A user's pick that moves the selection is
// written to the port object's Port first; only then OnChange runs. The list is read when
// ComProperty becomes cpPort and again each time the user opens it or the control gets the
// keyboard focus, so that it follows what is plugged in and the arrow keys pick from what is
// there (the rules of serial/PortListRefresh.h); no device is opened for it.
//
// The open list draws each entry as its name followed by the device's friendly name
// ("COM5 — USB-SERIAL CH340"), read with the list, and is widened to its longest line. The
// entries' texts, the closed field and what a pick writes to the port object are the name
// alone. The control draws its entries itself: its parent forwards WM_DRAWITEM to DrawItem.
//
// Lifetime: the bound port is read or written only in SetComPort and while a pick is applied;
// an owner that destroys the port first unbinds it (SetComPort(nullptr)).
class TComComboBox : public TDropDownList {
public:
    enum TComProperty { cpNone, cpPort };

    // `source` lists the ports; not owned, read whenever the list is opened, so it must outlive
    // the selector.
    explicit TComComboBox(TPortSource& source);
    ~TComComboBox() override;

    TComProperty ComProperty() const { return comProperty_; }
    // cpPort runs the port listing (and selects the first entry while no port is bound);
    // cpNone empties the list. The same value again does nothing. Needs the control created.
    void SetComProperty(TComProperty property);

    bool AutoApply() const { return autoApply_; }
    void SetAutoApply(bool on) { autoApply_ = on; }

    // The selected entry's name as listed (UTF-8), empty with no selection.
    std::string Text() const;
    // Selects the first entry equal to `text` ignoring letter case; otherwise changes nothing.
    void SetText(const std::string& text);

    // Where the open list's descriptions come from (not owned; nullptr: the machine's device
    // manager). The present entries are described again at once; entries and selection stay.
    void SetPortDescriber(TPortDescriber* describer);

    // Where the open list's entries get their accessible names (the system's annotation
    // service, not owned; nullptr: none): each entry is named by the line the list draws, set
    // again with each reading of the list. Setting another, or nullptr, first clears the names
    // given through the one before; the owner does so before the control or the service goes.
    void SetEntryAnnotations(IAccPropServices* annotations);

    // The density of the window the control is on (0: the system's): the open list's width is
    // measured at it, at once and with each reading of the list.
    void SetDpi(int dpi);

    // From the parent's WM_DRAWITEM for this control: an entry of the open list as its line, the
    // closed field as the name, in the system's colours.
    void DrawItem(const DRAWITEMSTRUCT& item) const;

    TComPort* ComPort() const { return comPort_; }
    // Binds the selector (not owned): selects the first entry that names the port's device (its
    // name ignoring letter case), or clears the selection; the port is not changed. nullptr
    // unbinds and leaves the selection alone.
    void SetComPort(TComPort* port);

    // Runs after a user's pick has been written to the port object (never for code changes).
    std::function<void()> OnChange;
    // Gets the failure of a pick (EComPort from the port, and then OnChange does not run, or a
    // failure of OnChange). Nothing ever propagates into the window procedure.
    std::function<void(const std::exception& failure)> OnFailure;

protected:
    // With cpPort, both read the port list again. The selected entry stays selected while it is
    // listed; when nothing is selected then, the entry of the bound port's device is. Runs no
    // OnChange and never touches the port object.
    void ListOpening() override;
    void FocusGained() override;

private:
    void RefreshEntries();
    void FillEntries(std::vector<std::string> names);
    void DescribeEntries();
    void FitOpenListWidth();
    void NameEntries();
    void ClearEntryNames();
    void ApplyPick(int index);

    TPortSource& source_;
    TPortDescriber* describer_ = nullptr;
    std::unique_ptr<TPortDescriber> machineDescriber_;
    std::vector<std::string> names_;  // the entries as listed, so a pick hands on exact bytes
    std::vector<std::wstring> lines_;  // what the open list draws of each
    IAccPropServices* annotations_ = nullptr;
    HWND namedList_ = nullptr;  // the open list whose entries carry names given through it
    int namedEntries_ = 0;      // how many
    TComProperty comProperty_ = cpNone;
    bool autoApply_ = false;
    TComPort* comPort_ = nullptr;
    int dpi_ = 0;
};
