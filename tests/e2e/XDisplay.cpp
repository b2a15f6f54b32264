#include "XDisplay.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

TVirtualDisplay::TVirtualDisplay()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    // Xvfb writes the display number it took to this descriptor once it accepts clients.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]),
                                             "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    std::vector<std::string>{});
    close(ready[1]);
    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty())
        name_ = ":" + number;
}

bool RequestWindowClose(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(connection);  // flushes the request
    return sent;
}
