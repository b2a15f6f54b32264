// The window for the accessibility-bus test: the real TForm1 on the X display, with ports of
// the test's own, told what to show in its status label one line of standard input at a time
// (a line reads as the status text; "=" alone as the empty one). It opens no port.

#include <QApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "tests/support/FixedPortSource.h"
#include "ui/TForm1.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TFixedPortSource ports({"ttyS0", "ttyUSB0"});
    TForm1 form([](const std::exception& failure) { std::fprintf(stderr, "%s\n", failure.what()); }, &ports);
    form.ComPort1.SetPort("/nonexistent/ttyMT307c");  // never reached: nothing here reads or writes
    form.show();

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            form.SetStatusText(line == "=" ? std::string() : line);
            form.RepaintNow();
        }
    });
    return QApplication::exec();
}
