// Program entry on Windows: the application window, the main window, the message loop and
// shutdown.

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "app/windows/ApplicationTitle.h"
#include "app/windows/ApplicationWindow.h"
#include "app/windows/ErrorBox.h"
#include "serial/windows/RegistryPortSource.h"
#include "ui/windows/TForm1.h"
#include "serial/windows/WideText.h"

namespace {

// Brings the program up in a fixed order and runs it until the quit message. The application
// window comes first, because the error box and the form both take its handle; the form also gets
// a callback that passes its failures to the box. The message loop's result becomes the exit code.
constexpr int kStartupFailed = 1;

int RunMessageLoop(TForm1& form)
{
    MSG message{};
    for (;;) {
        // The null window handle takes in messages for all windows of this thread. WM_QUIT gives 0
        // and a failure gives -1, so a plain truth test would not do.
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got < 0)
            return kStartupFailed;
        // A message the form has already handled must not be dispatched a second time.
        if (form.Handle() && form.PreTranslateMessage(message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring title = ApplicationTitle();
    std::unique_ptr<TApplicationWindow> application;
    TRegistryPortSource ports;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TErrorBox> errorBox;
    // A failure in here gets a plain message box without an owner, since the application window
    // may be what failed.
    try {
        application = std::make_unique<TApplicationWindow>(title);
        errorBox = std::make_unique<TErrorBox>(application->Handle());
        Form1 = std::make_unique<TForm1>(
            application->Handle(),
            [box = errorBox.get()](const std::exception& failure) { box->Show(failure); }, ports);
        Form1->SetQuitsWhenClosed(true);
        Form1->Show();
        application->ShowTaskBarEntry();
    } catch (const std::exception& failure) {
        ::MessageBoxW(nullptr, Widen(failure.what()).c_str(), title.c_str(),
                      MB_OK | MB_ICONERROR);
        return kStartupFailed;
    }
    const int exitCode = RunMessageLoop(*Form1);
    // The window and its port object go first (closing the port), then the application window.
    Form1.reset();
    return exitCode;
}
