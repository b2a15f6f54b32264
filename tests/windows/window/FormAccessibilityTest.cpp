// What Windows' accessibility finds of the window: each list's caption just before it, and the
// status label as a polite live region that tells of each new text. Wine's accessibility names
// a control only from its own text, so these read the window's own controls and calls.

#include "WindowFixture.h"

#include <cstring>

#include "FakeAnnotations.h"
#include "ui/windows/LiveRegion.h"

namespace {

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

TEST_F(WindowTest, EachListComesJustAfterItsCaption)
{
    CreateForm();
    const struct {
        const char* list;
        HWND handle;
        const wchar_t* caption;
    } lists[] = {
        {"ComComboBox1", form_->ComComboBox1.Handle(), L"Port szeregowy:"},
        {"ComboBox1", form_->ComboBox1.Handle(), L"Szybkość transmisji:"},
        {"ComboBox2", form_->ComboBox2.Handle(), L"Kanał radiowy:"},
    };
    for (const auto& list : lists) {
        // Where the system looks for a control's label: the window made before it.
        const HWND before = ::GetWindow(list.handle, GW_HWNDPREV);
        ASSERT_NE(before, nullptr) << list.list << " is the first control";
        EXPECT_EQ(ClassOf(before), L"Static") << list.list;
        EXPECT_EQ(TextOf(before), list.caption) << list.list;
        EXPECT_FALSE(::GetWindowLongPtrW(before, GWL_STYLE) & WS_TABSTOP) << "a caption takes no focus";
    }
}

// The events of one kind the window's thread raises, as a screen reader out of the process
// hears them. A hook's callback carries no context of its own, hence the one recorder here.
struct TWinEvent {
    HWND window;
    LONG object;
    LONG child;
    bool operator==(const TWinEvent&) const = default;
};
std::vector<TWinEvent>* recordedEvents = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (recordedEvents)
        recordedEvents->push_back({window, object, child});
}

class LiveRegionEvents {
public:
    LiveRegionEvents()
        : hook_(::SetWinEventHook(kLiveRegionChangedEvent, kLiveRegionChangedEvent, nullptr,
                                  &RecordEvent, ::GetCurrentProcessId(), ::GetCurrentThreadId(),
                                  WINEVENT_OUTOFCONTEXT))
    {
        recordedEvents = &events_;
    }
    ~LiveRegionEvents()
    {
        recordedEvents = nullptr;
        if (hook_)
            ::UnhookWinEvent(hook_);
    }
    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<TWinEvent>& Events() const { return events_; }

private:
    std::vector<TWinEvent> events_;
    HWINEVENTHOOK hook_;
};

TEST_F(WindowTest, EachNewStatusTextTellsOfTheLiveRegionChange)
{
    CreateForm();
    ShowForm();
    LiveRegionEvents events;
    ASSERT_TRUE(events.Hooked());
    // Repeating a text or emptying the status says nothing new.
    for (const char* text : {"Proszę czekać...", "Odczyt udany.", "Odczyt udany.", "", "Zapis nieudany!"}) {
        form_->SetStatusText(text);
        Pump();
    }
    const TWinEvent status{form_->Label4.Handle(), OBJID_CLIENT, CHILDID_SELF};
    EXPECT_EQ(events.Events(), (std::vector<TWinEvent>{status, status, status}));
    EXPECT_EQ(TextOf(form_->Label4.Handle()), L"Zapis nieudany!");
}


TEST_F(WindowTest, LiveRegionIsPoliteWhileItLivesAndTellsOfChanges)
{
    CreateForm();
    const HWND label = form_->Label1.Handle();  // any static of the window
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    FakeAnnotations annotations;
    LiveRegionEvents events;
    {
        const TLiveRegion region(label, &annotations);
        EXPECT_EQ(annotations.calls,
                  (std::vector<FakeAnnotations::TCall>{{"set", label, client, CHILDID_SELF, true, VT_I4, 1}}));
        region.Changed();
        Pump();
    }
    EXPECT_EQ(annotations.calls,
              (std::vector<FakeAnnotations::TCall>{{"set", label, client, CHILDID_SELF, true, VT_I4, 1},
                                                   {"clear", label, client, CHILDID_SELF, true, VT_EMPTY, 0}}));
    EXPECT_EQ(events.Events(), (std::vector<TWinEvent>{{label, OBJID_CLIENT, CHILDID_SELF}}));

    // Without the service (Windows 7): no annotation, and the event goes out all the same.
    {
        const TLiveRegion region(label, nullptr);
        region.Changed();
        Pump();
    }
    EXPECT_EQ(events.Events().size(), 2u);
}

TEST_F(WindowTest, AccessibilityServiceIsFoundAtRunTimeWhereTheSystemHasIt)
{
    // Wine has the annotation service; the window and its live region are made with it, and
    // the status still shows and tells of its texts.
    const TAccessibilityServices services;
    EXPECT_NE(services.Get(), nullptr);
    CreateForm();
    ShowForm();
    LiveRegionEvents events;
    form_->SetStatusText("Odczyt udany.");
    Pump();
    EXPECT_EQ(events.Events().size(), 1u);
}

}  // namespace
