/*
 * Stands in for the window's controls and aborts through FUZZ_CHECK when a pick, channel or status
 * text breaks the rules. The Set methods and RepaintNow append to calls_ in the order they arrive,
 * while the user's picks and PortChanged alter the state without a record.
 */
#include "fuzz/CheckingView.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "fuzz/FuzzCheck.h"

namespace {

// The only texts the operations may show, as the user reads them.
constexpr std::array<std::string_view, 5> kOperationTexts = {
    "Proszę czekać...", "Odczyt udany.", "Odczyt nieudany!", "Zapis udany.", "Zapis nieudany!",
};

constexpr int kChannels = 81;

}  // namespace

void TCheckingView::PickRate(int index)
{
    FUZZ_CHECK(index >= 0 && index < 4);
    rateIndex_ = index;
}

void TCheckingView::PickChannel(int index)
{
    // An earlier SetChannelSelectorEnabled(true) is needed, and PortChanged withdraws it.
    FUZZ_CHECK(selectorEnabled_);
    // Indexes run from 0 to 80; the initial -1 means no selection and cannot be picked again.
    FUZZ_CHECK(index >= 0 && index < kChannels);
    channelIndex_ = index;
}

void TCheckingView::PortChanged()
{
    selectorEnabled_ = false;
    writeEnabled_ = false;
    // Cleared directly, since SetStatusText accepts only the listed texts and would record a call.
    status_.clear();
}

void TCheckingView::SetStatusText(const std::string& text)
{
    FUZZ_CHECK(std::find(kOperationTexts.begin(), kOperationTexts.end(), text) != kOperationTexts.end());
    status_ = text;
    calls_.push_back({TCall::Status, 0, text});
}

void TCheckingView::RepaintNow()
{
    calls_.push_back({TCall::Repaint});
}

void TCheckingView::SetChannelIndex(int index)
{
    FUZZ_CHECK(index >= 0 && index < kChannels);
    channelIndex_ = index;
    calls_.push_back({TCall::Channel, index});
}

void TCheckingView::SetChannelSelectorEnabled(bool enabled)
{
    selectorEnabled_ = enabled;
    calls_.push_back({TCall::Selector, enabled ? 1 : 0});
}

void TCheckingView::SetWriteButtonEnabled(bool enabled)
{
    writeEnabled_ = enabled;
    calls_.push_back({TCall::WriteButton, enabled ? 1 : 0});
}
