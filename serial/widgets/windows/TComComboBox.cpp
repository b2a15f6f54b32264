#include "serial/widgets/windows/TComComboBox.h"

#include <windows.h>

#include <stdexcept>

#include "serial/PortListRefresh.h"
#include "serial/PortListing.h"
#include "serial/TComPort.h"

namespace {

// The port source hands names on as UTF-8.
std::wstring Shown(const std::string& name)
{
    if (name.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                             nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), text.data(), length);
    return text;
}

}  // namespace

TComComboBox::TComComboBox(TPortSource& source) : source_(source)
{
    OnSelectionMoved = [this](int index) { ApplyPick(index); };
}

void TComComboBox::SetComProperty(TComProperty property)
{
    if (property == comProperty_)
        return;
    comProperty_ = property;
    FillEntries({});
    if (comProperty_ != cpPort)
        return;
    FillEntries(ListPorts(source_));
    if (comPort_)
        SetComPort(comPort_);
    else
        SetItemIndex(0);
}

std::string TComComboBox::Text() const
{
    const int index = ItemIndex();
    return index >= 0 ? names_[static_cast<std::size_t>(index)] : std::string();
}

void TComComboBox::SetText(const std::string& text)
{
    const int index = FindEntryIgnoringCase(names_, text);
    if (index >= 0)
        SetItemIndex(index);
}

void TComComboBox::SetComPort(TComPort* port)
{
    comPort_ = port;
    if (comPort_)
        SetItemIndex(FindEntryOfPort(names_, comPort_->Port()));
}

void TComComboBox::FillEntries(std::vector<std::string> names)
{
    Clear();
    names_ = std::move(names);
    for (const std::string& name : names_)
        AddItem(Shown(name));
}

void TComComboBox::ListOpening()
{
    if (comProperty_ != cpPort)
        return;
    const std::string portName = comPort_ ? comPort_->Port() : std::string();
    TPortListState next =
        RefreshPortList({names_, ItemIndex()}, ListPorts(source_), comPort_ ? &portName : nullptr);
    // An unchanged list is left as it is, so the open list does not flicker.
    if (next.Entries != names_)
        FillEntries(std::move(next.Entries));
    SetItemIndex(next.Selected);
}

void TComComboBox::ApplyPick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size())
        return;
    try {
        if (autoApply_ && comPort_)
            comPort_->SetPort(names_[static_cast<std::size_t>(index)]);
        if (OnChange)
            OnChange();
    } catch (const std::exception& failure) {
        if (OnFailure)
            OnFailure(failure);
    } catch (...) {
        if (OnFailure)
            OnFailure(std::runtime_error("Unknown failure"));
    }
}
