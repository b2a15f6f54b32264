// The error box: the full-stop rule, the box itself as the user meets it, one box at a time, and
// no box that repeats one.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "app/ErrorDisplay.h"
#include "operations/FailureHint.h"
#include "serial/EComPort.h"
#include "ui/QtComSyncTarget.h"

namespace {

struct FullStopCase {
    const char* message;
    const char* shown;
};

void PrintTo(const FullStopCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class FullStopTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopTest, IsAppendedAfterACharacterAboveTheFullStop)
{
    EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStopTest,
    ::testing::Values(FullStopCase{"Port Not Open", "Port Not Open."},
                      FullStopCase{"Unable to open com port (Error: 2)", "Unable to open com port (Error: 2)"},
                      FullStopCase{"Stop.", "Stop."},
                      FullStopCase{"Nie!", "Nie!"},
                      FullStopCase{"ends in a blank ", "ends in a blank "},
                      FullStopCase{"ends in a comma,", "ends in a comma,"},   // 0x2C
                      FullStopCase{"ends in a hyphen-", "ends in a hyphen-"},  // 0x2D
                      FullStopCase{"ends in a slash/", "ends in a slash/."},   // 0x2F
                      FullStopCase{"ends in 7", "ends in 7."},
                      FullStopCase{"zażółć", "zażółć."},
                      FullStopCase{"", ""}));

class SpokenSentenceTest : public ::testing::TestWithParam<FullStopCase> {};

// What a screen reader is given ends a sentence, so that the hint after it is one of its own.
TEST_P(SpokenSentenceTest, EndsTheMessageAsASentence)
{
    EXPECT_EQ(SpokenSentence(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SpokenSentenceTest,
    ::testing::Values(FullStopCase{"Port Not Open", "Port Not Open."},
                      FullStopCase{"Unable to open com port (Error: 2)", "Unable to open com port (Error: 2)."},
                      FullStopCase{"Stop.", "Stop."},
                      FullStopCase{"Nie!", "Nie!"},
                      FullStopCase{"Czy?", "Czy?."},  // as the box shows it
                      FullStopCase{"ends in a blank ", "ends in a blank."},
                      FullStopCase{"ends in a comma,", "ends in a comma,."},
                      FullStopCase{"zażółć", "zażółć."},
                      FullStopCase{"  ", "  "},
                      FullStopCase{"", ""}));

// Runs `inspect` on the modal box as soon as it is up, then presses its OK button.
void WhenTheBoxIsUp(const std::function<void(QMessageBox&)>& inspect)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        inspect(*box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
}

TEST(ErrorDisplayTest, ShowsACriticalBoxWithTheTitleAndOneOkButton)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    bool seen = false;
    WhenTheBoxIsUp([&seen](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle(), "Konfig");
        EXPECT_EQ(box.text(), "Port Not Open.");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    });
    display.Show("Port Not Open");
    EXPECT_TRUE(seen);
}

struct HintedFailureCase {
    const char* name;
    std::function<void(TErrorDisplay&)> show;
    QString text;
    bool hinted;
    QString spoken;  // the message as the screen reader gets it
};

class HintedFailureTest : public ::testing::TestWithParam<HintedFailureCase> {};

// A port failure with a hint keeps its message, title and icon; the hint stands under it,
// smaller. Other failures show no hint.
TEST_P(HintedFailureTest, ShowsTheHintUnderTheUnchangedMessage)
{
    const HintedFailureCase& c = GetParam();
    TErrorDisplay display(QStringLiteral("Konfig"));
    bool seen = false;
    WhenTheBoxIsUp([&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.windowTitle(), "Konfig");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.informativeText().isEmpty(), !c.hinted) << box.informativeText().toStdString();
        if (const auto* message = box.findChild<QLabel*>("qt_msgbox_label"))
            EXPECT_EQ(message->accessibleName(), c.spoken);
        else
            ADD_FAILURE() << "no message label";
        if (c.hinted) {
            EXPECT_TRUE(box.informativeText().startsWith("Brak uprawnień do portu"));
            const auto* main = box.findChild<QLabel*>("qt_msgbox_label");
            const auto* hint = box.findChild<QLabel*>("qt_msgbox_informativelabel");
            ASSERT_TRUE(main && hint);
            EXPECT_TRUE(hint->isVisible());
            EXPECT_LT(QFontInfo(hint->font()).pixelSize(), QFontInfo(main->font()).pixelSize());
        }
    });
    c.show(display);
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HintedFailureTest,
    ::testing::Values(
        HintedFailureCase{"NoPermission",
                          [](TErrorDisplay& d) { d.Show(EComPort(CE_OpenFailed, EACCES)); },
                          "Unable to open com port (Error: 13)", true, "Unable to open com port (Error: 13)."},
        HintedFailureCase{"PortNotOpen",
                          [](TErrorDisplay& d) { d.Show(EComPort(CE_PortNotOpen, -1)); },
                          "Port Not Open.", false, "Port Not Open."},
        HintedFailureCase{"NotAPortFailure",
                          [](TErrorDisplay& d) { d.Show(std::runtime_error("Unknown failure")); },
                          "Unknown failure.", false, "Unknown failure."}),
    [](const ::testing::TestParamInfo<HintedFailureCase>& info) { return std::string(info.param.name); });

TEST(ErrorDisplayTest, ShowsMarkupAsPlainText)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    WhenTheBoxIsUp([](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), "<b>ttyUSB0</b> (Error: 13)");
    });
    display.Show("<b>ttyUSB0</b> (Error: 13)");
}

TEST(ErrorDisplayTest, EmptyMessageGivesAnEmptyBox)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    WhenTheBoxIsUp([](QMessageBox& box) {
        EXPECT_EQ(box.text(), "");
        EXPECT_EQ(box.windowTitle(), "Konfig");
    });
    display.Show("");
}

TEST(ErrorDisplayTest, ServesQueuedCallsWhileUp)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    QObject context;
    bool served = false;
    QMetaObject::invokeMethod(&context, [&served] { served = true; }, Qt::QueuedConnection);
    bool servedWhileUp = false;
    WhenTheBoxIsUp([&](QMessageBox&) { servedWhileUp = served; });
    display.Show("Port Not Open");
    EXPECT_TRUE(servedWhileUp);
}

std::vector<QMessageBox*> VisibleBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            boxes.push_back(box);
    }
    return boxes;
}

// The user in front of the boxes: `showFirst` puts the first one up; as soon as it is, the
// port's hand-offs are posted, each failing with its failure, and the first box stays up until
// its loop has served them all (or a second box is up); then every box is answered as it comes.
struct AnsweredBox {
    std::string text;
    std::string hint;
};

struct BoxesSeen {
    std::vector<AnsweredBox> answered;
    std::size_t mostAtOnce = 0;
    std::size_t handOffsRun = 0;
};

BoxesSeen AnswerBoxesOfFailingHandOffs(const std::function<void(TErrorDisplay&)>& showFirst,
                                       const std::vector<EComPort>& handOffs)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    TQtComSyncTarget target([&display](const std::exception& failure) { display.Show(failure); });
    BoxesSeen seen;
    bool posted = false;
    QElapsedTimer firstBoxUp;

    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const std::vector<QMessageBox*> boxes = VisibleBoxes();
        seen.mostAtOnce = std::max(seen.mostAtOnce, boxes.size());
        if (boxes.empty())
            return;
        if (!posted) {
            posted = true;
            firstBoxUp.start();
            for (const EComPort& failure : handOffs) {
                target.Post([&seen, failure] {
                    ++seen.handOffsRun;
                    throw failure;
                });
            }
            return;
        }
        if (seen.answered.empty() && seen.handOffsRun < handOffs.size() && boxes.size() == 1 &&
            firstBoxUp.elapsed() < 5000)
            return;
        auto* front = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QMessageBox* box = front && std::find(boxes.begin(), boxes.end(), front) != boxes.end() ? front : boxes.back();
        seen.answered.push_back({box->text().toStdString(), box->informativeText().toStdString()});
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    user.start(10);
    showFirst(display);
    user.stop();
    return seen;
}

// While a box is up, two hand-offs of the port fail, as a modem-line event whose status cannot be
// read and a drain that finds the device gone would: each gets its box after the one before has
// been dismissed, never over it, and with its own hint.
TEST(ErrorDisplayTest, FailuresWhileABoxIsUpFollowItOneAfterTheOther)
{
    const BoxesSeen seen = AnswerBoxesOfFailingHandOffs([](TErrorDisplay& display) { display.Show("Port Not Open"); },
                                                        {EComPort(CE_ModemStatFailed, EIO),
                                                         EComPort(CE_ReadFailed, EIO).AsDeviceGone()});
    const std::vector<AnsweredBox>& answered = seen.answered;

    EXPECT_EQ(seen.handOffsRun, 2u);
    EXPECT_EQ(seen.mostAtOnce, 1u) << "a box opened over another";
    ASSERT_EQ(answered.size(), 3u) << "the call that opened the first box returns after the last";
    EXPECT_EQ(answered[0].text, "Port Not Open.");
    EXPECT_EQ(answered[1].text, "GetCommModemStatus function failed (Error: 5)");
    EXPECT_EQ(answered[1].hint, "");
    EXPECT_EQ(answered[2].text, "ReadFile function failed (Error: 5)");
    EXPECT_EQ(answered[2].hint.rfind("Urządzenie przestało odpowiadać", 0), 0u) << answered[2].hint;
}

// A hundred hand-offs of the port fail while a box is up: those that repeat a box up, waiting
// or just dismissed are dropped, the others are shown in turn.
struct RepeatedFailuresCase {
    const char* name;
    EComPort first;                    // the box up
    std::vector<EComPort> handOffs;     // played in turn, a hundred in all
    std::vector<std::string> answered;  // the boxes' texts
};

void PrintTo(const RepeatedFailuresCase& c, std::ostream* os) { *os << c.name; }

std::vector<EComPort> AHundred(const std::vector<EComPort>& pattern)
{
    std::vector<EComPort> failures;
    while (failures.size() < 100)
        failures.push_back(pattern[failures.size() % pattern.size()]);
    return failures;
}

class RepeatedFailuresTest : public ::testing::TestWithParam<RepeatedFailuresCase> {};

TEST_P(RepeatedFailuresTest, GiveOneBoxForEachText)
{
    const RepeatedFailuresCase& c = GetParam();
    const BoxesSeen seen =
        AnswerBoxesOfFailingHandOffs([&c](TErrorDisplay& display) { display.Show(c.first); }, c.handOffs);

    EXPECT_EQ(seen.handOffsRun, c.handOffs.size());
    EXPECT_EQ(seen.mostAtOnce, 1u) << "a box opened over another";
    std::vector<std::string> texts;
    for (const AnsweredBox& box : seen.answered)
        texts.push_back(box.text);
    EXPECT_EQ(texts, c.answered);
}

const EComPort kModemStatusFailed(CE_ModemStatFailed, EIO);
const EComPort kReadFailed(CE_ReadFailed, EINVAL);

INSTANTIATE_TEST_SUITE_P(
    HandOffs, RepeatedFailuresTest,
    ::testing::Values(
        RepeatedFailuresCase{"AHundredAsTheBoxUp", kModemStatusFailed, AHundred({kModemStatusFailed}),
                             {"GetCommModemStatus function failed (Error: 5)"}},
        RepeatedFailuresCase{"AHundredOfAnother", kModemStatusFailed, AHundred({kReadFailed}),
                             {"GetCommModemStatus function failed (Error: 5)", "ReadFile function failed (Error: 22)"}},
        RepeatedFailuresCase{"TwoTakingTurns", kModemStatusFailed, AHundred({kReadFailed, kModemStatusFailed}),
                             {"GetCommModemStatus function failed (Error: 5)", "ReadFile function failed (Error: 22)"}},
        // Same message, but the device was gone: its hint makes it another box.
        RepeatedFailuresCase{"SameMessageAnotherHint", kReadFailed, AHundred({kReadFailed.AsDeviceGone()}),
                             {"ReadFile function failed (Error: 22)", "ReadFile function failed (Error: 22)"}}),
    [](const ::testing::TestParamInfo<RepeatedFailuresCase>& info) { return std::string(info.param.name); });

// The queue's rule on a clock of the test's: a box that says what one up, waiting, or dismissed
// at most two seconds before says is dropped.
struct QueueStep {
    enum { kFail, kDismiss, kWait } what;
    const char* text = "";  // kFail: "message" or "message|hint"
    int milliseconds = 0;   // kWait
};

QueueStep Fail(const char* text) { return {QueueStep::kFail, text}; }
QueueStep Dismiss() { return {QueueStep::kDismiss}; }
QueueStep Wait(int milliseconds) { return {QueueStep::kWait, "", milliseconds}; }

struct QueueCase {
    const char* name;
    std::vector<QueueStep> steps;
    std::vector<std::string> shown;  // "message|hint" of each box, in turn
};

void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

// Plays the steps: a failure goes to the queue, a dismissal ends the box up, a wait moves the
// clock. Steps met while a box is up are played inside its showing, as a box's loop would.
class ScriptedUser {
public:
    explicit ScriptedUser(std::vector<QueueStep> steps) : steps_(steps.begin(), steps.end()) {}

    std::vector<std::string> Play()
    {
        while (!steps_.empty())
            PlayNext();
        return shown_;
    }

private:
    void PlayNext()
    {
        const QueueStep step = steps_.front();
        steps_.pop_front();
        switch (step.what) {
        case QueueStep::kFail: {
            const std::string text = step.text;
            const std::size_t bar = text.find('|');
            TErrorBoxText box{text.substr(0, bar), bar == std::string::npos ? "" : text.substr(bar + 1)};
            queue_.Show(std::move(box), [this] { ShowAll(); });
            break;
        }
        case QueueStep::kDismiss:
            ADD_FAILURE() << "a dismissal with no box up";
            break;
        case QueueStep::kWait:
            now_ += std::chrono::milliseconds(step.milliseconds);
            break;
        }
    }

    void ShowAll()
    {
        while (const std::optional<TErrorBoxText> box = queue_.TakeNext()) {
            shown_.push_back(box->hint.empty() ? box->message : box->message + "|" + box->hint);
            while (!steps_.empty() && steps_.front().what != QueueStep::kDismiss)
                PlayNext();
            if (!steps_.empty())
                steps_.pop_front();
        }
    }

    std::deque<QueueStep> steps_;
    std::vector<std::string> shown_;
    std::chrono::steady_clock::time_point now_{};
    TErrorBoxQueue queue_{[this] { return now_; }};
};

class ErrorBoxQueueTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(ErrorBoxQueueTest, DropsWhatRepeatsABoxUpWaitingOrJustDismissed)
{
    EXPECT_EQ(ScriptedUser(GetParam().steps).Play(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ErrorBoxQueueTest,
    ::testing::Values(
        QueueCase{"SameAsTheBoxUp", {Fail("A"), Fail("A"), Fail("A"), Dismiss()}, {"A"}},
        QueueCase{"TwoDifferent", {Fail("A"), Fail("B"), Dismiss(), Dismiss()}, {"A", "B"}},
        QueueCase{"SameAsOneWaiting", {Fail("A"), Fail("B"), Fail("B"), Fail("A"), Dismiss(), Dismiss()}, {"A", "B"}},
        QueueCase{"HintCounts", {Fail("A"), Fail("A|h"), Dismiss(), Dismiss()}, {"A", "A|h"}},
        QueueCase{"SoonAfterItsDismissal", {Fail("A"), Dismiss(), Wait(1999), Fail("A")}, {"A"}},
        QueueCase{"TwoSecondsAfterItsDismissal", {Fail("A"), Dismiss(), Wait(2000), Fail("A")}, {"A"}},
        QueueCase{"LaterThanThat", {Fail("A"), Dismiss(), Wait(2001), Fail("A"), Dismiss()}, {"A", "A"}},
        // The quiet counts from the dismissal, however long the box was up.
        QueueCase{"LongUpThenSoonAgain", {Fail("A"), Wait(5000), Dismiss(), Wait(1000), Fail("A")}, {"A"}},
        // The box that was up is dismissed as the next one shows: while that one is up it counts.
        QueueCase{"WhileTheNextIsUp", {Fail("A"), Fail("B"), Wait(3000), Dismiss(), Wait(1000), Fail("A"), Dismiss()},
                  {"A", "B"}},
        QueueCase{"EachOtherBoxAfterTheQuiet",
                  {Fail("A"), Dismiss(), Fail("B"), Dismiss(), Wait(2500), Fail("A"), Dismiss(), Fail("B"), Dismiss()},
                  {"A", "B", "A", "B"}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(FormTest, ErrorBoxFirstEndsAMouseCaptureAndClosesAnOpenList)
{
    CreateForm();
    ShowForm();
    form_->ComboBox1.showPopup();
    ASSERT_TRUE(form_->ComboBox1.view()->isVisible());
    form_->Button1.grabMouse();
    TErrorDisplay display(QStringLiteral("Konfig"));
    WhenTheBoxIsUp([this](QMessageBox&) {
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_FALSE(form_->ComboBox1.view()->isVisible());
    });
    display.Show("Port Not Open");
}

TEST_F(FormTest, ErrorBoxGivesTheActivationBackToTheWindowActiveBeforeIt)
{
    CreateForm();
    ShowForm();

    TErrorDisplay display(QStringLiteral("Konfig"));
    // The box takes the activation (a moment after it shows), so the window has to get it back.
    WhenTheBoxIsUp([](QMessageBox& box) { EXPECT_TRUE(QTest::qWaitForWindowActive(&box)); });
    display.Show("Port Not Open");
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_EQ(QApplication::activeWindow(), form_.get());
}

// The window with the real error box: a read whose port cannot be opened.
class WindowErrorBoxTest : public FormTest {
protected:
    void CreateFormWithErrorBox()
    {
        source_ = std::make_unique<TFixedPortSource>(std::vector<std::string>{sim_.DevicePath()});
        form_ = std::make_unique<TForm1>(
            [this](const std::exception& failure) { display_.Show(failure); }, source_.get());
        form_->ComPort1.SetPort(sim_.DevicePath());
    }
    TErrorDisplay display_{QStringLiteral("mt307c-konfig")};
};

TEST_F(WindowErrorBoxTest, OneBoxForAFailedOpenAndTheWindowTakesNoInputMeanwhile)
{
    CreateFormWithErrorBox();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    form_->ComPort1.SetPort(kMissingPort);

    int boxes = 0;
    WhenTheBoxIsUp([&](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.text(), "Unable to open com port (Error: 2)");
        EXPECT_TRUE(box.informativeText().startsWith("Nie ma takiego portu"));
        EXPECT_EQ(box.windowTitle(), "mt307c-konfig");
        EXPECT_EQ(form_->Label4.Caption(), kWait) << "painted before the port was opened";
        // A click on the window while the box is up has no effect (it would read now).
        form_->ComPort1.SetPort(sim_.DevicePath());
        // Through the window system, as a user's click arrives; not straight to the button.
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                          form_->Button1.geometry().center());
        EXPECT_EQ(FramesHeard(0), 0u);
    });
    Click(form_->Button1);

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(State(), (TWindowState{true, false, false, -1, kWait}));
    // After OK the window responds again, to the same kind of click.
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, form_->Button1.geometry().center());
    EXPECT_EQ(State().status, kReadOk);
}

}  // namespace
