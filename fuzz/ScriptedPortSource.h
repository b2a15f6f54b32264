#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "serial/PortListing.h"

class TFuzzInput;

// The system's list of serial ports, read from the fuzz input as the listing asks for values.
// Records how it was used, so that the harness can check the listing's use of a source.
//
// Input: a flags byte (bit 0: the list cannot be opened; bit 1: opening it throws), then one
// value per index the listing asks for:
//   a status byte: & 15 is 0-11 success, 12 no more items, 13 error, 14 the source throws, 15 a
//   success whose name is over the limit; then for a success:
//   a name length byte, and a data length byte D followed by D data bytes from the input; D 255
//   means a long value instead: its length is 255 + the next byte, its data that many copies of
//   the byte after, the last one a NUL.
// The end of the input is the normal end of the list.
class TScriptedPortSource : public TPortSource {
public:
    struct TValue {
        TPortValueStatus Status;
        TPortValue Value;  // what was handed out on success
        bool Threw = false;
    };

    explicit TScriptedPortSource(TFuzzInput& input);

    bool Open() override;
    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override;
    void Close() override;

    int OpenCalls = 0;
    int CloseCalls = 0;
    bool AskedOutOfOrder = false;  // an index other than the next, or while not open
    bool AskedAfterClose = false;
    std::vector<TValue> Handed;  // by index, as asked

private:
    TFuzzInput& input_;
    bool opens_;
    bool openThrows_;
    bool open_ = false;
};
