// The error box: the full-stop rule, the box itself as the user meets it, and one box at a time.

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
#include <functional>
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

// While a box is up, two hand-offs of the port fail, as a modem-line event whose status cannot be
// read and a drain that finds the device gone would: each gets its box after the one before has
// been dismissed, never over it, and with its own hint.
TEST(ErrorDisplayTest, FailuresWhileABoxIsUpFollowItOneAfterTheOther)
{
    TErrorDisplay display(QStringLiteral("Konfig"));
    TQtComSyncTarget target([&display](const std::exception& failure) { display.Show(failure); });
    struct TAnswered {
        std::string text;
        std::string hint;
    };
    std::vector<TAnswered> answered;
    std::size_t mostAtOnce = 0;
    int handOffsRun = 0;
    bool posted = false;
    QElapsedTimer firstBoxUp;

    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const std::vector<QMessageBox*> boxes = VisibleBoxes();
        mostAtOnce = std::max(mostAtOnce, boxes.size());
        if (boxes.empty())
            return;
        if (!posted) {
            posted = true;
            firstBoxUp.start();
            target.Post([&] {
                ++handOffsRun;
                throw EComPort(CE_ModemStatFailed, EIO);
            });
            target.Post([&] {
                ++handOffsRun;
                throw EComPort(CE_ReadFailed, EIO).AsDeviceGone();
            });
            return;
        }
        // The first box stays up until its loop has served both hand-offs (or a second box is up).
        if (answered.empty() && handOffsRun < 2 && boxes.size() == 1 && firstBoxUp.elapsed() < 5000)
            return;
        auto* front = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QMessageBox* box = front && std::find(boxes.begin(), boxes.end(), front) != boxes.end() ? front : boxes.back();
        answered.push_back({box->text().toStdString(), box->informativeText().toStdString()});
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    user.start(10);
    display.Show("Port Not Open");
    user.stop();

    EXPECT_EQ(handOffsRun, 2);
    EXPECT_EQ(mostAtOnce, 1u) << "a box opened over another";
    ASSERT_EQ(answered.size(), 3u) << "the call that opened the first box returns after the last";
    EXPECT_EQ(answered[0].text, "Port Not Open.");
    EXPECT_EQ(answered[1].text, "GetCommModemStatus function failed (Error: 5)");
    EXPECT_EQ(answered[1].hint, "");
    EXPECT_EQ(answered[2].text, "ReadFile function failed (Error: 5)");
    EXPECT_EQ(answered[2].hint.rfind("Urządzenie przestało odpowiadać", 0), 0u) << answered[2].hint;
}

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
