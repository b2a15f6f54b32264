// The error box: the full-stop rule, and the box itself as the user meets it.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <stdexcept>

#include "FormFixture.h"
#include "app/ErrorDisplay.h"
#include "serial/EComPort.h"

namespace {

struct FullStopCase {
    const char* message;
    const char* shown;
};

void PrintTo(const FullStopCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class FullStopTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopTest, IsAppendedAfterACharacterAboveTheFullStop)
{
    EXPECT_EQ(WithFullStop(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().shown));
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
    const TErrorDisplay display(QStringLiteral("Konfig"));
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
    std::function<void(const TErrorDisplay&)> show;
    QString text;
    bool hinted;
};

class HintedFailureTest : public ::testing::TestWithParam<HintedFailureCase> {};

// A port failure with a hint keeps its message, title and icon; the hint stands under it,
// smaller. Other failures show no hint.
TEST_P(HintedFailureTest, ShowsTheHintUnderTheUnchangedMessage)
{
    const HintedFailureCase& c = GetParam();
    const TErrorDisplay display(QStringLiteral("Konfig"));
    bool seen = false;
    WhenTheBoxIsUp([&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.windowTitle(), "Konfig");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.informativeText().isEmpty(), !c.hinted) << box.informativeText().toStdString();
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
                          [](const TErrorDisplay& d) { d.Show(EComPort(CE_OpenFailed, EACCES)); },
                          "Unable to open com port (Error: 13)", true},
        HintedFailureCase{"PortNotOpen",
                          [](const TErrorDisplay& d) { d.Show(EComPort(CE_PortNotOpen, -1)); },
                          "Port Not Open.", false},
        HintedFailureCase{"NotAPortFailure",
                          [](const TErrorDisplay& d) { d.Show(std::runtime_error("Unknown failure")); },
                          "Unknown failure.", false}),
    [](const ::testing::TestParamInfo<HintedFailureCase>& info) { return std::string(info.param.name); });

TEST(ErrorDisplayTest, ShowsMarkupAsPlainText)
{
    const TErrorDisplay display(QStringLiteral("Konfig"));
    WhenTheBoxIsUp([](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), "<b>ttyUSB0</b> (Error: 13)");
    });
    display.Show("<b>ttyUSB0</b> (Error: 13)");
}

TEST(ErrorDisplayTest, EmptyMessageGivesAnEmptyBox)
{
    const TErrorDisplay display(QStringLiteral("Konfig"));
    WhenTheBoxIsUp([](QMessageBox& box) {
        EXPECT_EQ(box.text(), "");
        EXPECT_EQ(box.windowTitle(), "Konfig");
    });
    display.Show("");
}

TEST(ErrorDisplayTest, ServesQueuedCallsWhileUp)
{
    const TErrorDisplay display(QStringLiteral("Konfig"));
    QObject context;
    bool served = false;
    QMetaObject::invokeMethod(&context, [&served] { served = true; }, Qt::QueuedConnection);
    bool servedWhileUp = false;
    WhenTheBoxIsUp([&](QMessageBox&) { servedWhileUp = served; });
    display.Show("Port Not Open");
    EXPECT_TRUE(servedWhileUp);
}

TEST_F(FormTest, ErrorBoxFirstEndsAMouseCaptureAndClosesAnOpenList)
{
    CreateForm();
    ShowForm();
    form_->ComboBox1.showPopup();
    ASSERT_TRUE(form_->ComboBox1.view()->isVisible());
    form_->Button1.grabMouse();
    const TErrorDisplay display(QStringLiteral("Konfig"));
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

    const TErrorDisplay display(QStringLiteral("Konfig"));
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
