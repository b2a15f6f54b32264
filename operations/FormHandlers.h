#pragma once

#include "operations/ModuleState.h"

class TComPort;
class TFormView;

// What the main window's five handlers do, the same in every edition: the order of work (rate,
// read, then write) is kept through the enabled states of Button1, Button2 and ComboBox2 alone.
// The window calls these from its event handlers and shows what escapes them (EComPort from the
// two operations) in its error box. Port and view are not owned and must outlive this object.
class TFormHandlers {
public:
    TFormHandlers(TComPort& port, TFormView& view) : port_(port), view_(view) {}

    void Button1Click();        // the read operation
    void Button2Click();        // the write operation
    void ComComboBox1Change();  // a port was picked (and already handed to the port object)
    void ComboBox1Change();     // a rate was picked
    void ComboBox2Change();     // a channel was picked

    const TModuleState& ModuleState() const { return moduleState_; }

private:
    TComPort& port_;
    TFormView& view_;
    TModuleState moduleState_;  // the operations' working variables for the whole run
};
