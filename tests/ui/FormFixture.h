#pragma once

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FixedPortSource.h"
#include "sim/SimulatedModule.h"
#include "ui/TForm1.h"

// What the state tables of the window speak of.
struct TFormState {
    bool readEnabled;
    bool writeEnabled;
    bool channelEnabled;
    int channelIndex;
    QString status;

    bool operator==(const TFormState&) const = default;
};

inline void PrintTo(const TFormState& s, std::ostream* os)
{
    *os << "{Odczyt " << (s.readEnabled ? "on" : "off") << ", Zapis "
        << (s.writeEnabled ? "on" : "off") << ", channel box " << (s.channelEnabled ? "on" : "off")
        << " at " << s.channelIndex << ", status \"" << s.status.toStdString() << "\"}";
}

inline const QString kWait = QStringLiteral("Proszę czekać...");
inline const QString kReadOk = QStringLiteral("Odczyt udany.");
inline const QString kReadFailed = QStringLiteral("Odczyt nieudany!");
inline const QString kWriteOk = QStringLiteral("Zapis udany.");
inline const QString kWriteFailed = QStringLiteral("Zapis nieudany!");

// A path that names no device: opening it fails with ENOENT.
inline const std::string kMissingPort = "/nonexistent/ttyMT307c";

// The window against a simulated module on a pseudo-terminal. The port object is pointed at the
// simulator before anything can open it, so no test ever reaches the machine's COM1.
class FormTest : public ::testing::Test {
protected:
    FormTest() : sim_(TSimulatedModule::Config{}) { sim_.Start(); }

    // `ports` is the system's list of serial ports the selector sees; by default the simulator.
    void CreateForm(std::vector<std::string> ports)
    {
        source_ = std::make_unique<TFixedPortSource>(std::move(ports));
        form_ = std::make_unique<TForm1>(
            [this](const std::string& message) { failures_.push_back(message); }, source_.get());
        form_->ComPort1.SetPort(sim_.DevicePath());
    }
    void CreateForm() { CreateForm({sim_.DevicePath()}); }

    void ShowForm()
    {
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    TFormState State() const
    {
        return {form_->Button1.isEnabled(), form_->Button2.isEnabled(),
                form_->ComboBox2.isEnabled(), form_->ComboBox2.currentIndex(),
                form_->Label4.Caption()};
    }

    // A user's pick with the keyboard: focus on the box, then arrow keys to `index`; each key
    // moves the selection by one entry (and runs the box's change handler once).
    static void PickWithKeyboard(QComboBox& box, int index)
    {
        box.setFocus(Qt::TabFocusReason);
        while (box.currentIndex() < index)
            QTest::keyClick(&box, Qt::Key_Down);
        while (box.currentIndex() > index)
            QTest::keyClick(&box, Qt::Key_Up);
    }

    // A user's pick with the mouse: open the list, click the entry.
    static void PickWithMouse(QComboBox& box, int index)
    {
        QTest::mouseClick(&box, Qt::LeftButton);
        QAbstractItemView* list = box.view();
        ASSERT_TRUE(list->isVisible());
        const QModelIndex entry = list->model()->index(index, 0);
        list->scrollTo(entry);
        const QPoint at = list->visualRect(entry).center();
        // The pointer comes over the entry (QTest::mouseMove would move the platform's cursor).
        QMouseEvent hover(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &hover);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    static void Click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }

    // Rate 1200 (the simulator's) picked and a successful read done: Channel read.
    void ReachChannelRead()
    {
        PickWithKeyboard(form_->ComboBox1, 0);
        Click(form_->Button1);
        ASSERT_EQ(State().status, kReadOk);
    }

    // The frames the simulator has heard (since the last ClearHeard). The simulator records a
    // frame after answering it, so this waits for `expected` of them; expecting none, it gives
    // a frame sent by mistake a moment to be recorded.
    std::size_t FramesHeard(std::size_t expected) const
    {
        if (expected == 0)
            sim_.WaitForFrames(1, std::chrono::milliseconds(300));
        else
            sim_.WaitForFrames(expected, std::chrono::seconds(5));
        return sim_.Heard().size();
    }

    // Forgets the frames heard so far, once all `expected` of them have been recorded.
    void ClearHeardAfter(std::size_t expected)
    {
        ASSERT_EQ(FramesHeard(expected), expected);
        sim_.ClearHeard();
    }

    TSimulatedModule sim_;
    std::unique_ptr<TFixedPortSource> source_;
    std::vector<std::string> failures_;
    std::unique_ptr<TForm1> form_;
};

// The simulator's default frequency, 433 MHz, is channel 39 (index 38).
inline constexpr int kSimChannelIndex = 38;
