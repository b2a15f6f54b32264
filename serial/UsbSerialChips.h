#pragma once

#include <string>

// A USB serial chip that adapters are built on, by its USB vendor and product ids.
struct TUsbSerialChip {
    const char* vendorId;   // four lower-case hex digits
    const char* productId;  // four lower-case hex digits
    const char* name;       // as its maker calls it: "PL2303"
};

// The chip of an adapter with these ids (hex, any letter case), or nullptr when they are no
// serial chip of FTDI, Silicon Labs, WCH or Prolific: an adapter that has no driver has no
// device class either, so its ids are all that tells it is a serial adapter.
const TUsbSerialChip* UsbSerialChip(const std::string& vendorId, const std::string& productId);
