#include "tests/support/WindowState.h"

#include "ui/TForm1.h"

void PrintTo(const TWindowState& s, std::ostream* os)
{
    *os << "{Odczyt " << (s.readEnabled ? "on" : "off") << ", Zapis " << (s.writeEnabled ? "on" : "off")
        << ", channel box " << (s.channelEnabled ? "on" : "off") << " at " << s.channelIndex << ", status \""
        << s.status.toStdString() << "\"}";
}

TWindowState WindowStateOf(const TForm1& form)
{
    return {form.Button1.isEnabled(), form.Button2.isEnabled(), form.ComboBox2.isEnabled(),
            form.ComboBox2.currentIndex(), form.Label4.Caption()};
}
