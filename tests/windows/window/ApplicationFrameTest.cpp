// The application title, the full-stop rule and the error box with its owner, modality and the
// focus given back.

#include "WindowFixture.h"

#include "app/windows/ApplicationTitle.h"
#include "app/windows/ApplicationWindow.h"
#include "app/windows/ErrorBox.h"
#include "serial/windows/WideText.h"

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
        EXPECT_EQ(WithFullStop(c.message), c.shown) << Narrow(c.message);
}

// The box as a user meets it: found while it is up, answered with its OK button.
struct TSeenBox {
    bool found = false;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    bool mainWindowEnabled = true;
    bool hasStopIcon = false;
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
    ::EnumChildWindows(box, &FindStatic, reinterpret_cast<LPARAM>(&g_seen->text));
    ::EnumChildWindows(box, &FindIcon, reinterpret_cast<LPARAM>(&g_seen->hasStopIcon));
    g_seen->mainWindowEnabled = ::IsWindowEnabled(g_mainWindow) != FALSE;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(WindowTest, ErrorBoxIsOwnedByTheApplicationWindowAndGivesTheFocusBack)
{
    TApplicationWindow application(L"Konfig");
    const TErrorBox box(application.Handle());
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
    EXPECT_EQ(seen.text, L"Unable to open com port (Error: 2)");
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

}  // namespace
