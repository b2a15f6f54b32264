/*
 * Decodes a made-up port list from the fuzz input, one value per request, and logs each answer in
 * Handed, from which the harness works out the listing it expects.
 */
#include "fuzz/ScriptedPortSource.h"

#include <stdexcept>

#include "fuzz/FuzzInput.h"

namespace {

constexpr std::uint8_t kLongValue = 255;

}  // namespace

TScriptedPortSource::TScriptedPortSource(TFuzzInput& input) : input_(input)
{
    const std::uint8_t flags = input_.Byte();
    opens_ = (flags & 1) == 0;
    openThrows_ = (flags & 2) != 0;
}

bool TScriptedPortSource::Open()
{
    // Counted before the throw, so a failed opening still shows as one call; with both flag bits
    // set, the throw wins.
    ++OpenCalls;
    if (openThrows_)
        throw std::runtime_error("the list of serial ports cannot be read");
    open_ = opens_;
    return opens_;
}

TPortValueStatus TScriptedPortSource::GetValue(std::size_t index, TPortValue& value)
{
    // Each request appends exactly one record, even one that throws, so the size of Handed is the
    // next index due.
    AskedOutOfOrder = AskedOutOfOrder || !open_ || index != Handed.size();
    AskedAfterClose = AskedAfterClose || CloseCalls > 0;
    if (input_.AtEnd()) {
        Handed.push_back({TPortValueStatus::NoMoreItems, {}});
        return TPortValueStatus::NoMoreItems;
    }
    const std::uint8_t kind = input_.Byte() & 15;
    if (kind == 14) {
        Handed.push_back({TPortValueStatus::Error, {}, true});
        throw std::runtime_error("the list of serial ports failed");
    }
    if (kind == 12 || kind == 13) {
        const auto status = kind == 12 ? TPortValueStatus::NoMoreItems : TPortValueStatus::Error;
        Handed.push_back({status, {}});
        return status;
    }

    TPortValue handed;
    // Kind 15 adds the limit itself, so even a length byte of 0 gives a name that is too long.
    const std::size_t nameLength = input_.Byte() + (kind == 15 ? kPortValueNameChars : 0);
    handed.Name.assign(nameLength, 'n');
    if (const std::uint8_t dataLength = input_.Byte(); dataLength != kLongValue) {
        const auto data = input_.Bytes(dataLength);
        handed.Data.assign(data.begin(), data.end());
    } else {
        // A next byte of 10 gives 265 bytes: 264 copies and the NUL.
        const std::size_t length = kLongValue + input_.Byte();
        handed.Data.assign(length - 1, static_cast<char>(input_.Byte()));
        handed.Data.push_back('\0');
    }
    // Copied before the move below, which may empty handed.
    Handed.push_back({TPortValueStatus::Success, handed});
    value = std::move(handed);
    return TPortValueStatus::Success;
}

void TScriptedPortSource::Close()
{
    ++CloseCalls;
    open_ = false;
}
