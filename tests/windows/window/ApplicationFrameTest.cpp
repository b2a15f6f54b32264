// The application title, the full-stop rule and the error box with its owner, modality, the hint
// under a port failure, one box at a time and the focus given back.

#include "WindowFixture.h"

#include "FakeAnnotations.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

#include "app/windows/ApplicationTitle.h"
#include "app/windows/ApplicationWindow.h"
#include "app/windows/ErrorBox.h"
#include "operations/FailureHint.h"
#include "serial/windows/WideText.h"
#include "tests/windows/FakeCommApi.h"

namespace {

TEST(ApplicationTitleTest, LastBackslashFirstFullStopAndTheCaseRule)
{
    const struct {
        const wchar_t* path;
        const wchar_t* title;
    } cases[] = {
        {L"C:\\Tools\\KONFIG.EXE", L"Konfig"},
        {L"D:\\x\\rs.Setup.exe", L"rs"},
        {L"C:\\Program Files\\mt307c-konfig.exe", L"mt307c-konfig"},  // the first keeps its case
        {L"C:\\a.b\\NoDot", L"Nodot"},           // the folder's full stop does not count
        {L"C:\\x\\ŁÓDŹ.EXE", L"Łódź"},            // the system's case rule, not just ASCII
        {L"C:\\x\\.hidden.exe", L""},
        {L"Relative.EXE", L"Relative"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitle(c.path), c.title) << Narrow(c.path);
}

TEST(ApplicationTitleTest, OfThisProgram)
{
    EXPECT_EQ(ApplicationTitle(), L"window_tests");
}

TEST(ErrorBoxTest, FullStopAfterACharacterThatSortsAfterIt)
{
    const struct {
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"Port Not Open", L"Port Not Open."},
        {L"Unable to open com port (Error: 2)", L"Unable to open com port (Error: 2)"},
        {L"Done.", L"Done."},
        {L"Stop!", L"Stop!"},
        {L"Trailing ", L"Trailing "},
        {L"", L""},
        {L"ends in /", L"ends in /."},   // "/" is 2F
        {L"ends in -", L"ends in -"},    // "-" is 2D
        {L"kanał", L"kanał."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Widen(WithFullStop(Narrow(c.message))), c.shown) << Narrow(c.message);
}

// The box as a user meets it: found while it is up, answered with its OK button.
struct TSeenBox {
    bool found = false;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    bool mainWindowEnabled = true;
    bool hasStopIcon = false;
    RECT place{};  // in screen pixels, as it showed
    HWND textControl = nullptr;
};

TSeenBox* g_seen = nullptr;  // the timer's view of the test; set only while a box is up
HWND g_mainWindow = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"#32770" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindStatic(HWND child, LPARAM text)
{
    wchar_t className[64] = {};
    ::GetClassNameW(child, className, 64);
    if (std::wstring(className) == L"Static" && ::GetWindowTextLengthW(child) > 0)
        *reinterpret_cast<std::wstring*>(text) = TextOf(child);
    return TRUE;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM hasIcon)
{
    if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        *reinterpret_cast<bool*>(hasIcon) = true;
    return TRUE;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box || !g_seen)
        return;
    ::KillTimer(nullptr, timer);
    g_seen->found = true;
    g_seen->owner = ::GetWindow(box, GW_OWNER);
    g_seen->title = TextOf(box);
    ::GetWindowRect(box, &g_seen->place);
    ::EnumChildWindows(box, &FindStatic, reinterpret_cast<LPARAM>(&g_seen->text));
    g_seen->textControl = ::GetDlgItem(box, 0xFFFF);  // where a message box keeps its text
    ::EnumChildWindows(box, &FindIcon, reinterpret_cast<LPARAM>(&g_seen->hasStopIcon));
    g_seen->mainWindowEnabled = ::IsWindowEnabled(g_mainWindow) != FALSE;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(WindowTest, ErrorBoxIsOwnedByTheApplicationWindowAndGivesTheFocusBack)
{
    TApplicationWindow application(L"Konfig");
    TErrorBox box(application.Handle());
    source_ = std::make_unique<TFixedPortSource>(std::vector<std::string>{"COM1"});
    form_ = std::make_unique<TForm1>(
        application.Handle(), [&box](const std::exception& failure) { box.Show(failure); }, *source_);
    form_->ComPort1.SetPort(kNoSuchPort);
    ShowForm();
    EXPECT_EQ(::GetWindow(form_->Handle(), GW_OWNER), application.Handle());
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    Focus(form_->Button1.Handle());

    TSeenBox seen;
    g_seen = &seen;
    g_mainWindow = form_->Handle();
    ::SetTimer(nullptr, 0, 50, &AnswerBox);
    Press(VK_SPACE);  // "Odczyt": the port cannot be opened
    g_seen = nullptr;

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, application.Handle());
    EXPECT_EQ(seen.title, L"Konfig");
    EXPECT_EQ(seen.text, L"Unable to open com port (Error: 2)\n\nNie ma takiego portu: wybierz z listy "
                         L"port swojego adaptera; jego numer podaje Menedżer urządzeń w gałęzi "
                         L"„Porty (COM i LPT)”.");
    EXPECT_TRUE(seen.hasStopIcon);
    EXPECT_FALSE(seen.mainWindowEnabled) << "clicks on the window do nothing while the box is up";

    Pump();
    EXPECT_TRUE(::IsWindowEnabled(form_->Handle()));
    EXPECT_EQ(::GetActiveWindow(), form_->Handle());
    EXPECT_EQ(::GetFocus(), form_->Button1.Handle());
    EXPECT_EQ(form_->Label4.Caption(), L"Proszę czekać...");
    EXPECT_TRUE(form_->Button1.Enabled());
    form_.reset();
}

// The form owned by the application window, its failures shown in the real error box.
class FormWithErrorBoxTest : public WindowTest {
protected:
    void CreateAndShowForm()
    {
        source_ = std::make_unique<TFixedPortSource>(std::vector<std::string>{"COM1"});
        form_ = std::make_unique<TForm1>(
            application_.Handle(), [this](const std::exception& failure) { box_.Show(failure); }, *source_);
        ShowForm();
    }

    TApplicationWindow application_{L"Konfig"};
    TErrorBox box_{application_.Handle()};
};

// The box on the form, wherever the form is on the screen, and whole within the screen's work
// area; its owner stays the application window at 0,0.
struct TBoxPlaceCase {
    const char* name;
    POINT formAt;  // the form's outer top-left corner, in screen pixels
    bool centred;  // on the form; otherwise only whole within the work area
};

void PrintTo(const TBoxPlaceCase& c, std::ostream* os) { *os << c.name; }

class ErrorBoxPlaceTest : public FormWithErrorBoxTest, public testing::WithParamInterface<TBoxPlaceCase> {};

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST_P(ErrorBoxPlaceTest, OpensOnTheFormWithinTheWorkArea)
{
    const TBoxPlaceCase& c = GetParam();
    CreateAndShowForm();
    ::SetWindowPos(form_->Handle(), nullptr, c.formAt.x, c.formAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    RECT form{};
    RECT work{};
    ::GetWindowRect(form_->Handle(), &form);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_GT(std::abs(Centre(form).x - Centre(work).x), 100) << "the form is away from the screen's centre";

    TSeenBox seen;
    g_seen = &seen;
    g_mainWindow = form_->Handle();
    ::SetTimer(nullptr, 0, 50, &AnswerBox);
    box_.Show("Port Not Open");
    g_seen = nullptr;

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, application_.Handle());
    if (c.centred) {
        EXPECT_LE(std::abs(Centre(seen.place).x - Centre(form).x), 1) << seen.place << " on " << form;
        EXPECT_LE(std::abs(Centre(seen.place).y - Centre(form).y), 1) << seen.place << " on " << form;
    }
    EXPECT_GE(seen.place.left, work.left) << seen.place;
    EXPECT_GE(seen.place.top, work.top) << seen.place;
    EXPECT_LE(seen.place.right, work.right) << seen.place;
    EXPECT_LE(seen.place.bottom, work.bottom) << seen.place;
    form_.reset();
}

INSTANTIATE_TEST_SUITE_P(
    FormPlaces, ErrorBoxPlaceTest,
    testing::Values(TBoxPlaceCase{"TopLeft", {40, 30}, true},
                    // The box centred on a form mostly off the screen's left edge would be cut.
                    TBoxPlaceCase{"MostlyOffTheLeftEdge", {-300, 200}, false}),
    [](const testing::TestParamInfo<TBoxPlaceCase>& info) { return std::string(info.param.name); });

// The error box of a read as the technician meets it, for each kind of hint: the message as the
// port raised it, unchanged, and the hint after a blank line. Where Wine gives the code (COM9 does
// not exist) the real comm functions, elsewhere the fake playing what Windows reports.
const wchar_t* const kBusyHint = L"Port jest zajęty przez inny program (np. program terminalowy, drugą "
                                 L"kopię tego programu albo usługę modemu lub synchronizacji "
                                 L"telefonu): zamknij go i spróbuj ponownie.";
const wchar_t* const kNoSuchPortHint = L"Nie ma takiego portu: wybierz z listy port swojego adaptera; "
                                       L"jego numer podaje Menedżer urządzeń w gałęzi „Porty (COM i "
                                       L"LPT)”.";
const wchar_t* const kDeviceGoneHint = L"Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a "
                                       L"potem ponów odczyt.";

struct THintedBoxCase {
    const char* name;
    bool fake;                             // the comm functions of the fake, not Wine's
    std::map<std::string, DWORD> failures;  // of the fake: call -> its error code
    const wchar_t* message;
    const wchar_t* hint;                   // nullptr: none
};

void PrintTo(const THintedBoxCase& c, std::ostream* os) { *os << c.name; }

class HintedErrorBoxTest : public WindowTest, public testing::WithParamInterface<THintedBoxCase> {
protected:
    TFakeCommApi api_;
    std::optional<TCommApiOverride> useFake_;
};

TEST_P(HintedErrorBoxTest, ShowsTheHintAfterABlankLineUnderTheUnchangedMessage)
{
    const THintedBoxCase& c = GetParam();
    if (c.fake) {
        for (const auto& [function, code] : c.failures)
            api_.Fail(function, code);
        useFake_.emplace(api_);
    }
    TApplicationWindow application(L"Konfig");
    FakeAnnotations annotations;
    TErrorBox box(application.Handle(), &annotations);
    source_ = std::make_unique<TFixedPortSource>(std::vector<std::string>{"COM1"});
    form_ = std::make_unique<TForm1>(
        application.Handle(), [&box](const std::exception& failure) { box.Show(failure); }, *source_);
    form_->ComPort1.SetPort(kNoSuchPort);
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    Focus(form_->Button1.Handle());

    TSeenBox seen;
    g_seen = &seen;
    g_mainWindow = form_->Handle();
    ::SetTimer(nullptr, 0, 50, &AnswerBox);
    Press(VK_SPACE);  // "Odczyt"
    g_seen = nullptr;

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, L"Konfig");
    EXPECT_TRUE(seen.hasStopIcon);
    EXPECT_EQ(seen.text, c.hint ? std::wstring(c.message) + L"\n\n" + c.hint : std::wstring(c.message));
    // A screen reader gets the message ending a sentence before the hint, while the box is up.
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    if (c.hint) {
        const std::wstring spoken = std::wstring(c.message) + L".\n\n" + c.hint;
        EXPECT_EQ(annotations.calls,
                  (std::vector<FakeAnnotations::TCall>{
                      {"name", seen.textControl, client, CHILDID_SELF, false, VT_LPWSTR, 0, spoken},
                      {"clear name", seen.textControl, client, CHILDID_SELF, false, VT_EMPTY, 0}}));
    } else {
        EXPECT_TRUE(annotations.calls.empty());
    }
    form_.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HintedErrorBoxTest,
    testing::Values(
        THintedBoxCase{"NoSuchPortUnderWine", false, {}, L"Unable to open com port (Error: 2)", kNoSuchPortHint},
        THintedBoxCase{"NoSuchPath", true, {{"OpenPort", ERROR_PATH_NOT_FOUND}},
                       L"Unable to open com port (Error: 3)", kNoSuchPortHint},
        // Wine lets a second program open a port that is open already; Windows refuses with 5.
        THintedBoxCase{"HeldByAnotherProgram", true, {{"OpenPort", ERROR_ACCESS_DENIED}},
                       L"Unable to open com port (Error: 5)", kBusyHint},
        // An unplug during the read: the read fails, and so does the probe of the handle.
        THintedBoxCase{"DeviceGoneDuringTheRead", true,
                       {{"ReadFile", ERROR_DEVICE_NOT_CONNECTED}, {"ClearCommError", ERROR_DEVICE_NOT_CONNECTED}},
                       L"ReadFile function failed (Error: 1167)", kDeviceGoneHint},
        // The read is refused but the device still answers: nothing the technician could act on.
        THintedBoxCase{"ReadRefusedOnALiveDevice", true, {{"ReadFile", ERROR_INVALID_PARAMETER}},
                       L"ReadFile function failed (Error: 87)", nullptr},
        THintedBoxCase{"SpeedRefused", true, {{"SetCommState", ERROR_INVALID_PARAMETER}},
                       L"SetCommState function failed (Error: 87)", nullptr}),
    [](const testing::TestParamInfo<THintedBoxCase>& info) { return std::string(info.param.name); });

BOOL CALLBACK CollectBox(HWND window, LPARAM boxes)
{
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"#32770" && ::IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
    return TRUE;
}

std::vector<HWND> VisibleBoxes()
{
    std::vector<HWND> boxes;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// The user in front of the boxes of a port that keeps failing: the first box comes from the
// read; while it is up, the port's events arrive one after the other, each ending a wait of its
// own and so handed to the window in a hand-off of its own, which fails too. The first box stays
// up until every hand-off has been served by its loop; every box is then answered as it comes.
struct TFailingHandOffs {
    TFakeCommApi* api = nullptr;
    HWND mainWindow = nullptr;
    std::vector<DWORD> arrivals;  // the events, in turn
    std::size_t arrived = 0;
    bool allServed = false;
    std::chrono::steady_clock::time_point stepBegan{};
    std::vector<std::wstring> answered;  // the texts of the boxes, in the order they were answered
    std::size_t mostAtOnce = 0;
    bool mainWindowEnabledUnderABox = false;
};

TFailingHandOffs* g_handOffs = nullptr;  // set only while the test's timer runs

std::size_t CallsOf(TFakeCommApi& api, const std::string& call)
{
    const std::vector<std::string> calls = api.Calls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

void CALLBACK PlayFailingHandOffs(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_handOffs)
        return;
    TFailingHandOffs& t = *g_handOffs;
    const std::vector<HWND> boxes = VisibleBoxes();
    t.mostAtOnce = std::max(t.mostAtOnce, boxes.size());
    if (boxes.empty())
        return;
    if (::IsWindowEnabled(t.mainWindow))
        t.mainWindowEnabledUnderABox = true;
    const auto now = std::chrono::steady_clock::now();
    if (t.stepBegan == std::chrono::steady_clock::time_point{})
        t.stepBegan = now;
    // A step that does not come about within seconds leaves the test to fail, not to hang.
    const bool late = now - t.stepBegan > std::chrono::seconds(5);
    if (boxes.size() == 1 && !late && !t.allServed) {
        // The event thread waits again once the hand-off before has been served.
        if (CallsOf(*t.api, "WaitCommEvent") < t.arrived + 1)
            return;
        t.stepBegan = now;
        if (t.arrived < t.arrivals.size()) {
            t.api->Arrive(t.arrivals[t.arrived++]);
            return;
        }
        t.allServed = true;
    }
    // OK on the box in front (the last one opened, when there are two).
    const HWND box = ::GetLastActivePopup(::GetWindow(boxes.front(), GW_OWNER));
    const HWND answer = std::find(boxes.begin(), boxes.end(), box) != boxes.end() ? box : boxes.back();
    std::wstring text;
    ::EnumChildWindows(answer, &FindStatic, reinterpret_cast<LPARAM>(&text));
    t.answered.push_back(text);
    ::PostMessageW(answer, WM_COMMAND, IDOK, 0);
}

const wchar_t* const kModemStatusFailed = L"GetCommModemStatus function failed (Error: 87)";
const wchar_t* const kReadFailed = L"ReadFile function failed (Error: 87)";

std::vector<DWORD> AHundred(std::vector<DWORD> pattern)
{
    std::vector<DWORD> events;
    while (events.size() < 100)
        events.push_back(pattern[events.size() % pattern.size()]);
    return events;
}

struct TFailingHandOffsCase {
    const char* name;
    std::vector<std::string> failing;  // comm functions that fail with 87, a code that keeps the port open
    std::vector<DWORD> arrivals;
    std::vector<std::wstring> answered;
    std::size_t modemStatusCalls;  // one where the read fails, three where it succeeds
};

void PrintTo(const TFailingHandOffsCase& c, std::ostream* os) { *os << c.name; }

class OneErrorBoxAtATimeTest : public FormWithErrorBoxTest, public testing::WithParamInterface<TFailingHandOffsCase> {
protected:
    TFakeCommApi api_;
    std::optional<TCommApiOverride> useFake_;
};

TEST_P(OneErrorBoxAtATimeTest, FailuresWhileABoxIsUpFollowItUnlessTheyRepeatABox)
{
    const TFailingHandOffsCase& c = GetParam();
    for (const std::string& function : c.failing)
        api_.Fail(function, ERROR_INVALID_PARAMETER);
    api_.Input({0x55});  // what each drain finds waiting, since its read fails
    useFake_.emplace(api_);
    CreateAndShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    Focus(form_->Button1.Handle());

    TFailingHandOffs handOffs;
    handOffs.api = &api_;
    handOffs.mainWindow = form_->Handle();
    handOffs.arrivals = c.arrivals;
    g_handOffs = &handOffs;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &PlayFailingHandOffs);
    Press(VK_SPACE);  // "Odczyt": it fails, and so does every hand-off of the port after it
    ::KillTimer(nullptr, timer);
    g_handOffs = nullptr;

    EXPECT_TRUE(handOffs.allServed) << handOffs.arrived << " events played, not all served";
    EXPECT_EQ(handOffs.mostAtOnce, 1u) << "a box opened over another";
    EXPECT_EQ(handOffs.answered, c.answered);
    EXPECT_EQ(CallsOf(api_, "GetCommModemStatus"), c.modemStatusCalls);
    EXPECT_FALSE(handOffs.mainWindowEnabledUnderABox);
    Pump();
    EXPECT_TRUE(::IsWindowEnabled(form_->Handle()));
    EXPECT_EQ(::GetActiveWindow(), form_->Handle());
    EXPECT_EQ(::GetFocus(), form_->Button1.Handle());
    form_.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OneErrorBoxAtATimeTest,
    testing::Values(
        // Floating CTS and DSR pins: the read at the open fails, and so does the one at each
        // change, until the port stops reading them after the third.
        TFailingHandOffsCase{"AHundredLineChanges", {"GetCommModemStatus"}, AHundred({EV_CTS, EV_DSR}),
                             {kModemStatusFailed}, 3},
        // A read refused again at each of a hundred idle drains: the same text as the box up.
        TFailingHandOffsCase{"AHundredDrainsAsTheRead", {"ReadFile"}, AHundred({EV_RXCHAR}), {kReadFailed}, 3},
        TFailingHandOffsCase{"TwoDifferentFailures", {"GetCommModemStatus", "ReadFile"},
                             AHundred({EV_RXCHAR, EV_CTS}), {kModemStatusFailed, kReadFailed}, 3}),
    [](const testing::TestParamInfo<TFailingHandOffsCase>& info) { return std::string(info.param.name); });

}  // namespace
