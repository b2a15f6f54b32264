// The application window's task-bar entry: minimise, restore and activation as the task bar sends
// them, and what the form and its focus do meanwhile.

#include "WindowFixture.h"

#include "app/windows/ApplicationWindow.h"

namespace {

class TaskBarTest : public WindowTest {
protected:
    // The form owned by the application window, both shown as the program's start shows them,
    // with the focus on the rate selector (not where Show puts it).
    void StartLikeTheProgram()
    {
        application_ = std::make_unique<TApplicationWindow>(L"Konfig");
        source_ = std::make_unique<TFixedPortSource>(std::vector<std::string>{"COM1", "COM2"});
        form_ = std::make_unique<TForm1>(
            application_->Handle(), [this](const std::exception& failure) { failures_.push_back(failure.what()); },
            *source_);
        form_->ComPort1.SetPort(kNoSuchPort);
        form_->Show();
        application_->ShowTaskBarEntry();
        ::SetForegroundWindow(form_->Handle());
        Pump();
        PickWithKeyboard(form_->ComboBox1.Handle(), 1);
        ASSERT_EQ(::GetActiveWindow(), form_->Handle());
    }

    // What the task bar sends to the window of its entry.
    void SystemCommand(WPARAM command)
    {
        ::SendMessageW(application_->Handle(), WM_SYSCOMMAND, command, 0);
        Pump();
    }

    // The keyboard works on the form again: Tab takes the focus from the rate selector to the
    // port selector.
    void ExpectTheKeyboardOnTheForm()
    {
        EXPECT_EQ(::GetActiveWindow(), form_->Handle());
        ASSERT_EQ(::GetFocus(), form_->ComboBox1.Handle()) << "the control that had the focus";
        Press(VK_TAB);
        EXPECT_EQ(::GetFocus(), form_->ComComboBox1.Handle());
    }

    std::unique_ptr<TApplicationWindow> application_;
};

TEST_F(TaskBarTest, MinimiseHidesTheFormAndRestoreBringsItBackWithItsFocus)
{
    StartLikeTheProgram();

    SystemCommand(SC_MINIMIZE);
    EXPECT_TRUE(::IsIconic(application_->Handle()));
    EXPECT_FALSE(::IsWindowVisible(form_->Handle())) << "the form goes with its task-bar entry";

    SystemCommand(SC_RESTORE);
    EXPECT_FALSE(::IsIconic(application_->Handle()));
    EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
    ExpectTheKeyboardOnTheForm();
    EXPECT_TRUE(failures_.empty());
}

TEST_F(TaskBarTest, ActivatingTheApplicationWindowActivatesTheForm)
{
    StartLikeTheProgram();
    // Another program's window takes the activation; then the user clicks the task-bar entry.
    const HWND other = ActivateAnotherProgram();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(::GetActiveWindow(), form_->Handle());

    ::SetForegroundWindow(application_->Handle());
    Pump();
    ExpectTheKeyboardOnTheForm();
    ::DestroyWindow(other);
}

}  // namespace
