#include "serial/widgets/windows/TComComboBox.h"

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <stdexcept>

#include "serial/PortDescription.h"
#include "serial/PortListLine.h"
#include "serial/PortListRefresh.h"
#include "serial/PortListing.h"
#include "serial/TComPort.h"
#include "serial/widgets/windows/SystemMetrics.h"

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

// The accessible name's property (PROPID_ACC_NAME); MinGW-w64's oleacc.h declares it for
// linking with a library the exe does not take.
constexpr GUID kAccessibleNameProperty = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

}  // namespace

TComComboBox::TComComboBox(TPortSource& source) : TDropDownList(CBS_OWNERDRAWFIXED), source_(source)
{
    OnSelectionMoved = [this](int index) { ApplyPick(index); };
}

TComComboBox::~TComComboBox()
{
    ClearEntryNames();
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
    DescribeEntries();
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
    RefreshEntries();
}

void TComComboBox::FocusGained()
{
    RefreshEntries();
}

void TComComboBox::RefreshEntries()
{
    if (comProperty_ != cpPort)
        return;
    const std::string portName = comPort_ ? comPort_->Port() : std::string();
    TPortListState next =
        RefreshPortList({names_, ItemIndex()}, ListPorts(source_), comPort_ ? &portName : nullptr);
    // An unchanged list is left as it is, so the open list does not flicker.
    if (next.Entries != names_)
        FillEntries(std::move(next.Entries));
    DescribeEntries();
    SetItemIndex(next.Selected);
}

void TComComboBox::SetPortDescriber(TPortDescriber* describer)
{
    describer_ = describer;
    DescribeEntries();
}

// Read each time the list is, so that an adapter swapped under the same name is told apart.
void TComComboBox::DescribeEntries()
{
    if (!describer_ && !machineDescriber_)
        machineDescriber_ = MachinePortDescriber();
    const std::vector<TPortDescription> described = (describer_ ? *describer_ : *machineDescriber_).Describe(names_);
    lines_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i)
        lines_.push_back(Shown(PortListLine(names_[i], i < described.size() ? described[i].description : "")));
    FitOpenListWidth();
    NameEntries();
}

void TComComboBox::SetEntryAnnotations(IAccPropServices* annotations)
{
    ClearEntryNames();
    annotations_ = annotations;
    NameEntries();
}

// The list's own accessibility reads an entry's name from its text, the port name alone: a
// screen reader is told the whole line through the annotation of each entry (its child id is
// its index + 1).
void TComComboBox::NameEntries()
{
    ClearEntryNames();
    if (!annotations_ || !Handle())
        return;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!::GetComboBoxInfo(Handle(), &info) || info.hwndList == nullptr)
        return;
    namedList_ = info.hwndList;
    for (const std::wstring& line : lines_) {
        annotations_->SetHwndPropStr(namedList_, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(namedEntries_ + 1),
                                     kAccessibleNameProperty, line.c_str());
        ++namedEntries_;
    }
}

// Names left on entries no longer listed would be read for whatever is listed there next.
void TComComboBox::ClearEntryNames()
{
    for (int child = 1; annotations_ && child <= namedEntries_; ++child)
        annotations_->ClearHwndProps(namedList_, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(child),
                                     &kAccessibleNameProperty, 1);
    namedList_ = nullptr;
    namedEntries_ = 0;
}

void TComComboBox::SetDpi(int dpi)
{
    dpi_ = dpi;
    FitOpenListWidth();
}

// The open list is as wide as its longest line needs (the field keeps its own width), within
// the screen's work area.
void TComComboBox::FitOpenListWidth()
{
    if (!Handle())
        return;
    const HDC dc = ::GetDC(Handle());
    const HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::wstring& line : lines_) {
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        widest = std::max(widest, extent.cx);
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(Handle(), dc);
    // A pixel of margin either side of the text, as the system draws it, and the list's border.
    int width = static_cast<int>(widest) + 2 + 2 * SystemMetricForDpi(SM_CXBORDER, dpi_);
    if (Count() > kVisibleEntries)
        width += SystemMetricForDpi(SM_CXVSCROLL, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor))
        width = std::min(width, static_cast<int>(monitor.rcWork.right - monitor.rcWork.left));
    // Wine ignores a width narrower than the open list already is: back to the field's first.
    ::SendMessageW(Handle(), CB_SETDROPPEDWIDTH, 1, 0);
    ::SendMessageW(Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

// As the system draws an entry: the text a pixel in, opaque, the highlight when selected, the
// focus rectangle when focused (the field only, when the list is closed).
void TComComboBox::DrawItem(const DRAWITEMSTRUCT& item) const
{
    const bool inField = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    const auto index = static_cast<std::size_t>(item.itemID);
    std::wstring text;
    if (item.itemID != static_cast<UINT>(-1) && index < names_.size())
        text = inField || index >= lines_.size() ? Shown(names_[index]) : lines_[index];
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    ::SetBkColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(item.hDC, ::GetSysColor(disabled   ? COLOR_GRAYTEXT
                                           : selected ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_WINDOWTEXT));
    ::ExtTextOutW(item.hDC, item.rcItem.left + 1, item.rcItem.top + (inField ? 1 : 0), ETO_OPAQUE | ETO_CLIPPED,
                  &item.rcItem, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT))
        ::DrawFocusRect(item.hDC, &item.rcItem);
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
