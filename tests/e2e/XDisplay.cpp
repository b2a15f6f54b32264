/*
 * Starts a private X server and, as a plain X client, inspects and closes windows on it. The
 * constructor waits for Xvfb to report its display number, and the name made from it is what the
 * free functions take. Each of them opens a connection of its own, deals with one window and
 * closes the connection again, so they share no state. A display that cannot be opened gives
 * false, an empty list or no picture.
 */
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

TVirtualDisplay::TVirtualDisplay(const std::string& screen)
{
    int ready[2];
    // A plain pipe, without close-on-exec: Xvfb must inherit the write end under the number given
    // on its command line.
    if (pipe(ready) != 0)
        return;
    // Xvfb writes the display number it took to this descriptor once it accepts clients.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]),
                                             "-screen", "0", screen, "-nolisten", "tcp"},
                    std::vector<std::string>{});
    // With this copy closed, Xvfb ending early shows as end of file on the read side; otherwise
    // the loop would sit out its whole timeout.
    close(ready[1]);
    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    // The ten seconds apply to each byte, not to the whole number. "12" and a line feed end the
    // loop with "12", and the name becomes ":12".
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
    // With an empty event mask the server hands the event to the client that created the window,
    // so no window manager is needed. True means that the request was sent, not that the window
    // has closed.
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
    // The length counts 32-bit units, so up to 16 MiB of icon data is fetched in one call.
    if (XGetWindowProperty(connection, window, icon, 0, 1L << 22, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        // Width, height, then width x height pixels, for each image; 32-bit items come as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = items[at], height = items[at + 1];
            if (width == height)
                sizes.push_back(static_cast<int>(width));
            // Steps over the two header items and the pixels, also for an image that is not
            // square: after a 16 x 16 image at 0 the next header is at 2 + 256 = 258.
            at += 2 + width * height;
        }
    }
    // Outside the check above, because a property of another format also comes back in a buffer
    // that has to be freed.
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return sizes;
}

std::optional<TWindowPicture> WindowPicture(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return std::nullopt;
    std::optional<TWindowPicture> picture;
    XWindowAttributes attributes;
    Window child = None;
    // The window's corner in root coordinates, whatever its parent. A corner at 482 with a width
    // of 338 ends at 820, which a screen 820 wide still holds.
    int left = 0, top = 0;
    // XGetImage fails the whole program (Xlib's default error handler) for a window that is
    // not wholly on its screen, so that is checked first.
    if (XGetWindowAttributes(connection, window, &attributes) && attributes.map_state == IsViewable &&
        XTranslateCoordinates(connection, window, attributes.root, 0, 0, &left, &top, &child) && left >= 0 &&
        top >= 0 && left + attributes.width <= WidthOfScreen(attributes.screen) &&
        top + attributes.height <= HeightOfScreen(attributes.screen)) {
        if (XImage* image = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
            picture.emplace();
            picture->width = attributes.width;
            picture->height = attributes.height;
            picture->pixels.reserve(static_cast<std::size_t>(attributes.width) * attributes.height);
            // Row by row, so pixel (x, y) lands at y * width + x. The mask keeps the low 24 bits,
            // so that comparing two pixels compares nothing but their colour.
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    picture->pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            XDestroyImage(image);
        }
    }
    XCloseDisplay(connection);
    return picture;
}
