#pragma once

#include "operations/OperationView.h"

// Every control of the main window that a handler touches: the operations' view and "Odczyt".
// Each edition's window implements it over its own controls.
class TFormView : public TOperationView {
public:
    virtual void SetReadButtonEnabled(bool enabled) = 0;  // Button1.Enabled
};
