#include "operations/FormHandlers.h"

#include "operations/FormView.h"
#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"

void TFormHandlers::Button1Click()
{
    ReadOperation(port_, view_, moduleState_);
}

void TFormHandlers::Button2Click()
{
    WriteOperation(port_, view_, moduleState_);
}

// None of the selector handlers reads the new selection or touches the port: a rate reaches the
// port through the next read or write, a channel the module only through a write.
void TFormHandlers::ComComboBox1Change()
{
    // The channel box keeps its last channel, greyed; "Odczyt" stays as it was.
    view_.SetChannelSelectorEnabled(false);
    view_.SetWriteButtonEnabled(false);
    view_.SetStatusText({});
    view_.RepaintNow();
}

void TFormHandlers::ComboBox1Change()
{
    view_.SetStatusText({});
    view_.SetReadButtonEnabled(true);
    view_.RepaintNow();
}

void TFormHandlers::ComboBox2Change()
{
    view_.SetStatusText({});
    view_.RepaintNow();
}
