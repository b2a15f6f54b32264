#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "tests/reliability/ErrorBoxWatcher.h"
#include "tests/support/FixedPortSource.h"
#include "tests/support/StatusTexts.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowState.h"
#include "ui/TForm1.h"

// The tool's window with the program's own error box, which a watcher dismisses as a user
// would. The port object is pointed at the test's line before anything can open it.
class WindowTest : public testing::Test {
protected:
    // `listed`: the system's serial ports as the port selector finds them.
    void CreateForm(const std::string& port, std::vector<std::string> listed)
    {
        source_ = std::make_unique<TFixedPortSource>(std::move(listed));
        form_ = std::make_unique<TForm1>([this](const std::exception& failure) { display_.Show(failure); },
                                         source_.get());
        form_->ComPort1.SetPort(port);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    TWindowState State() const { return WindowStateOf(*form_); }

    TErrorDisplay display_{ApplicationTitle(QCoreApplication::applicationFilePath())};
    TErrorBoxWatcher boxes_;
    std::unique_ptr<TFixedPortSource> source_;
    std::unique_ptr<TForm1> form_;
};
