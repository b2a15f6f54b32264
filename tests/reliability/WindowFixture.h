#pragma once

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "tests/reliability/ErrorBoxWatcher.h"
#include "tests/ui/FixedPortSource.h"
#include "ui/TForm1.h"

inline const QString kWait = QStringLiteral("Proszę czekać...");
inline const QString kReadOk = QStringLiteral("Odczyt udany.");

// What a user sees of the window's controls.
struct TWindowState {
    bool readEnabled;
    bool writeEnabled;
    bool channelEnabled;
    int channelIndex;
    QString status;

    bool operator==(const TWindowState&) const = default;
    friend void PrintTo(const TWindowState& s, std::ostream* os)
    {
        *os << "{Odczyt " << s.readEnabled << ", Zapis " << s.writeEnabled << ", channel box "
            << s.channelEnabled << " at " << s.channelIndex << ", \"" << s.status.toStdString() << "\"}";
    }
};

// The tool's window with the program's own error box, which a watcher dismisses as a user
// would. The port object is pointed at the test's line before anything can open it.
class WindowTest : public testing::Test {
protected:
    // `listed`: the system's serial ports as the port selector finds them.
    void CreateForm(const std::string& port, std::vector<std::string> listed)
    {
        source_ = std::make_unique<TFixedPortSource>(std::move(listed));
        form_ = std::make_unique<TForm1>([this](const std::string& message) { display_.Show(message); },
                                         source_.get());
        form_->ComPort1.SetPort(port);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    TWindowState State() const
    {
        return {form_->Button1.isEnabled(), form_->Button2.isEnabled(), form_->ComboBox2.isEnabled(),
                form_->ComboBox2.currentIndex(), form_->Label4.Caption()};
    }

    // A pick with the arrow keys, one entry per key, each running the box's change handler.
    static void PickWithKeyboard(QComboBox& box, int index)
    {
        box.setFocus(Qt::TabFocusReason);
        while (box.currentIndex() < index)
            QTest::keyClick(&box, Qt::Key_Down);
        while (box.currentIndex() > index)
            QTest::keyClick(&box, Qt::Key_Up);
    }

    static void Click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }

    const TErrorDisplay display_{ApplicationTitle(QCoreApplication::applicationFilePath())};
    TErrorBoxWatcher boxes_;
    std::unique_ptr<TFixedPortSource> source_;
    std::unique_ptr<TForm1> form_;
};
