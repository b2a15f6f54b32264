// Program entry: the application object, the main window, the event loop and shutdown.

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/ApplicationTitle.h"
#include "app/DisplayCheck.h"
#include "app/ErrorDisplay.h"
#include "app/MainIcon.h"
#include "ui/TForm1.h"

namespace {

constexpr int kStartupFailed = 1;

void ReportStartupFailure(const std::string& what)
{
    std::fprintf(stderr, "mt307c-konfig: cannot start: %s\n", what.c_str());
}

// A fatal message from Qt while the tool starts (no platform plugin could connect to the
// display, for one) would abort the process; start-up failures end with exit code 1 instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        ReportStartupFailure(text.toStdString());
        std::_Exit(kStartupFailed);
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto reason = MissingDisplayReason()) {
        ReportStartupFailure(*reason);
        return kStartupFailed;
    }

    const QtMessageHandler defaultHandler = qInstallMessageHandler(StartupMessageHandler);
    // The tool reads no command line: Qt gets only the program's name, so that none of its own
    // options (-qwindowtitle, -reverse, -stylesheet, ...) can change the window. The platform
    // still comes from the environment.
    char programName[] = "mt307c-konfig";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
    int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
    const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
    application.setWindowIcon(MainIcon());

    int exitCode = kStartupFailed;
    try {
        TErrorDisplay errorDisplay(title);
        TForm1 Form1([&errorDisplay](const std::exception& failure) { errorDisplay.Show(failure); });
        Form1.show();
        qInstallMessageHandler(defaultHandler);
        // Closing the window, the last one, ends the loop; Form1 and its port go with this block.
        exitCode = application.exec();
    } catch (const std::exception& e) {
        ReportStartupFailure(e.what());
        QMessageBox::critical(nullptr, title, QString::fromStdString(e.what()));
    }
    return exitCode;
}
