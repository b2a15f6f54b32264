#pragma once

#include <string>
#include <string_view>

// A device's own text (a product or friendly name) made fit to show beside its port in one line:
// control characters (C0, DEL, C1), the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069) and the line and paragraph separators are removed, so
// that a device can neither reorder nor break the line; the " (COM5)" that Windows ends a
// friendly name with is dropped when it names `portName` (ignoring letter case), since the line
// starts with the name; blanks at either end go. Works on UTF-8 and leaves other bytes alone.
std::string ShownDeviceText(std::string_view text, std::string_view portName);

// The line the open port list draws for an entry: "ttyUSB0 — FT232R USB UART (FTDI)", or the
// name alone when the device's text shows nothing.
std::string PortListLine(const std::string& name, std::string_view description);
