// The window for the screen-reader tests: the real TForm1 on the X display, with ports of the
// test's own, told what to do one line of standard input at a time: "!down-rate" sends the
// rate list a Down key, as a user's pick; "!channel N" sets the channel list's index as a read
// does; any other line is the status text ("=" alone the empty one).
//   mt_accessible_window               lists ttyS0 and ttyUSB0 and opens no port
//   mt_accessible_window PATH...       lists the paths (pseudo-terminals, or paths that do not
//                                      exist) and starts on the first, which "Odczyt" opens

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/ErrorDisplay.h"
#include "tests/support/FixedPortSource.h"
#include "ui/TForm1.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::vector<std::string> given(argv + 1, argv + argc);
    TFixedPortSource ports(given.empty() ? std::vector<std::string>{"ttyS0", "ttyUSB0"} : given);
    // The real error box when the window is driven against ports, the console otherwise.
    TErrorDisplay boxes(QStringLiteral("mt307c-konfig"));
    TForm1 form(
        [&](const std::exception& failure) {
            if (given.empty())
                std::fprintf(stderr, "%s\n", failure.what());
            else
                boxes.Show(failure);
        },
        &ports);
    if (given.empty()) {
        form.ComPort1.SetPort("/nonexistent/ttyMT307c");  // never reached: nothing here reads or writes
    } else {
        form.ComPort1.SetPort(given.front());
        form.ComComboBox1.SetText(QString::fromStdString(given.front()));
    }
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
            if (line == "!down-rate") {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(&form.ComboBox1, &down);
            } else if (line.rfind("!channel ", 0) == 0) {
                form.SetChannelIndex(std::stoi(line.substr(9)));
            } else {
                form.SetStatusText(line == "=" ? std::string() : line);
                form.RepaintNow();
            }
        }
    });
    return QApplication::exec();
}
