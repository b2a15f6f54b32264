#pragma once

#include <string>

// What the system tells of one serial port without opening it. Empty where the platform has no
// source for a field or says nothing (a built-in port has no USB ids, an adapter may have no
// serial number).
struct TPortDescription {
    std::string name;    // as the window lists it
    std::string device;  // the device path the name maps to
    std::string description;  // Windows: the friendly name; Linux: product and maker
    std::string driver;       // Linux only
    std::string vendorId, productId;  // of the USB device, four hex digits each
    std::string manufacturer, product, serial;
    std::string byId;  // Linux: the stable /dev/serial/by-id link to it, where there is one
};
