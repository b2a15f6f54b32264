#include "XDisplay.h"

#include <X11/Xatom.h>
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

std::vector<int> WindowIconSizes(const std::string& display, unsigned long window)
{
    std::vector<int> sizes;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return sizes;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
    if (XGetWindowProperty(connection, window, icon, 0, 1L << 22, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        // Width, height, then width x height pixels, for each image; 32-bit items come as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = items[at], height = items[at + 1];
            if (width == height)
                sizes.push_back(static_cast<int>(width));
            at += 2 + width * height;
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return sizes;
}
