// The real program in a real X server, reaching the simulated module as its stored port "COM1":
// the program runs in a private mount namespace in which /dev/ttyS0 is the simulator's
// pseudo-terminal (scripts/run --tty). Driven like a user with xdotool.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "ChildProcess.h"
#include "XDisplay.h"
#include "protocol/Frames.h"
#include "sim/SimulatedModule.h"
#include "tests/support/ModuleAt.h"

namespace {

using namespace std::chrono_literals;
using Bytes = TSimulatedModule::Bytes;

const char* const kCaption = "Program konfiguracyjny Kovrel MT-307c";

// Client-area points of the buttons (centres of 88,176 and 176,176, 75 x 25).
constexpr const char* kOdczyt = "125 188";
constexpr const char* kZapis = "213 188";

Bytes WriteFrame(std::uint8_t command, std::uint32_t value)
{
    TIOBuffer buffer{};
    BuildWriteFrame(buffer, command, value);
    return Bytes(buffer.begin(), buffer.begin() + kWriteFrameLength);
}

// The files of the process's mappings whose paths contain `part`.
std::set<std::string> MappedFiles(pid_t pid, const std::vector<std::string>& parts)
{
    std::set<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path == std::string::npos)
            continue;
        const std::string file = line.substr(path);
        for (const std::string& part : parts)
            if (file.find(part) != std::string::npos)
                found.insert(file);
    }
    return found;
}

bool Available(const std::string& command)
{
    return RunCommand("command -v " + command + " >/dev/null 2>&1").ok;
}

// A private X server and xdotool to drive it.
class XServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!Available(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap)";
        display_.emplace();
        ASSERT_TRUE(display_->Started()) << "Xvfb did not start";
    }

    // The program on the test's display, with the sanitizers' settings for Qt's own code.
    std::vector<std::string> ProgramEnvironment() const
    {
        return {"DISPLAY=" + display_->Name(), "QT_QPA_PLATFORM=xcb",
                "LSAN_OPTIONS=suppressions=" MT_E2E_DIR "/lsan.supp",
                "TSAN_OPTIONS=ignore_noninstrumented_modules=1"};
    }

    // Runs xdotool against the test's display; its output.
    std::string XDoTool(const std::string& arguments)
    {
        const TCommandResult result =
            RunCommand("DISPLAY=" + display_->Name() + " timeout 20 xdotool " + arguments);
        EXPECT_TRUE(result.ok) << "xdotool " << arguments;
        return result.output;
    }

    // To the focused window, through the XTEST extension like real keys (the window ignores
    // synthetic events sent to it).
    void Key(const std::string& keys) { XDoTool("key --delay 50 " + keys); }
    void ClickAt(const char* point)
    {
        XDoTool("mousemove --window " + window_ + " " + point + " click 1");
    }

    // The first line of xdotool's answer to `search`: the window's id.
    std::string FindWindow(const std::string& searchArguments)
    {
        const std::string found = XDoTool("search --sync " + searchArguments);
        return found.substr(0, found.find('\n'));
    }

    std::optional<TVirtualDisplay> display_;
    std::string window_;
};

// The real program reaching the simulated module: needs a private mount namespace.
class EndToEndTest : public XServerTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root for a private mount namespace";
        if (!RunCommand("unshare --mount true 2>/dev/null").ok)
            GTEST_SKIP() << "unshare --mount is not available here";
        XServerTest::SetUp();
    }
};

TEST_F(EndToEndTest, ReadsAndWritesTheModuleThroughComOne)
{
    TSimulatedModule sim(ModuleAt(1200, 39));
    sim.Start();

    TChildProcess program({MT_SOURCE_DIR "/scripts/run", "--tty", sim.SlavePath(), "--program",
                           MT_PROGRAM},
                          ProgramEnvironment());
    ASSERT_TRUE(program.Started());
    window_ = FindWindow(std::string("--name '") + kCaption + "'");
    ASSERT_FALSE(window_.empty());
    XDoTool("windowfocus --sync " + window_);
    std::vector<int> iconSizes = WindowIconSizes(display_->Name(), std::stoul(window_));
    std::sort(iconSizes.begin(), iconSizes.end());
    EXPECT_EQ(iconSizes, (std::vector<int>{16, 24, 32, 48, 64})) << "MAINICON in its five sizes";

    // The focus starts on the port selector; Odczyt and Zapis are disabled, so Tab goes to the
    // rate selector. Down picks "1200".
    Key("Tab Down");
    ClickAt(kOdczyt);
    ASSERT_TRUE(sim.WaitForFrames(1, 10s)) << "the module heard no read";
    EXPECT_EQ(sim.Heard()[0].bytes, (Bytes{0xAA, 0xFA, 0xE1}));
    EXPECT_EQ(sim.Heard()[0].lineSpeed, 1200u);

    // The reply is there at once; give the window a moment to paint it for the picture.
    std::this_thread::sleep_for(700ms);
    const std::string picture = std::string(MT_BINARY_DIR) + "/window-after-read.png";
    EXPECT_TRUE(RunCommand("DISPLAY=" + display_->Name() + " import -window " + window_ + " " +
                           picture)
                    .ok);
    std::cout << "screenshot: " << picture << std::endl;

    // Writing right away sends the channel the window shows: the one the module reported.
    ClickAt(kZapis);
    ASSERT_TRUE(sim.WaitForFrames(4, 10s)) << "the module heard no write";
    auto heard = sim.Heard();
    EXPECT_EQ(heard[1].bytes, WriteFrame(cmdWriteFrequency, 433000000));
    EXPECT_EQ(heard[2].bytes, WriteFrame(cmdWritePairedRate, 9600));
    EXPECT_EQ(heard[3].bytes, WriteFrame(cmdWriteSerialRate, 1200));

    // Zapis has the focus: Tab to the rate ("2400"), Tab to the channel (40), then write.
    Key("Tab Down Tab Down");
    ClickAt(kZapis);
    ASSERT_TRUE(sim.WaitForFrames(7, 10s)) << "the module heard no second write";
    heard = sim.Heard();
    EXPECT_EQ(heard[4].bytes, WriteFrame(cmdWriteFrequency, 433500000));
    EXPECT_EQ(heard[4].lineSpeed, 1200u) << "a write goes at the port's present rate";
    EXPECT_EQ(heard[5].bytes, WriteFrame(cmdWritePairedRate, 9600));
    EXPECT_EQ(heard[6].bytes, WriteFrame(cmdWriteSerialRate, 2400));
    EXPECT_EQ(sim.Frequency(), 433500000u);
    EXPECT_EQ(sim.SerialRate(), 2400u);

    // The tool followed the module to 2400: a read now is answered.
    ClickAt(kOdczyt);
    ASSERT_TRUE(sim.WaitForFrames(8, 10s));
    EXPECT_EQ(sim.Heard()[7].lineSpeed, 2400u);

    // The close box ends the program normally.
    ASSERT_TRUE(RequestWindowClose(display_->Name(), std::stoul(window_)));
    const auto exitCode = program.WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end after its window was closed";
    EXPECT_EQ(*exitCode, 0);
}

// Qt's own options are not the tool's: the window keeps its caption, layout and style. Start-up
// opens no port, so the program can run outside the namespace here.
TEST_F(XServerTest, ProgramIgnoresQtsCommandLineOptions)
{
    TChildProcess program({MT_PROGRAM, "-qwindowtitle", "X", "-reverse", "-stylesheet",
                           "/nonexistent.qss", "-platform", "offscreen"},
                          ProgramEnvironment());
    ASSERT_TRUE(program.Started());
    // Found by its class, whatever its caption: on the X server, so -platform was not obeyed.
    window_ = FindWindow("--onlyvisible --class mt307c-konfig");
    ASSERT_FALSE(window_.empty());
    EXPECT_EQ(XDoTool("getwindowname " + window_), std::string(kCaption) + "\n");

    ASSERT_TRUE(RequestWindowClose(display_->Name(), std::stoul(window_)));
    const auto exitCode = program.WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

// Start-up loads only what the window shows. The icon is made of pixels at build time: the window
// shows it in its five sizes with no image decoder mapped (decoding one PNG would map Qt's
// image-format plugins and the SVG library, all of them); and the window's face is the only
// font file read.
TEST_F(XServerTest, StartsWithoutImageDecodersOrUnusedFonts)
{
    TChildProcess program({MT_PROGRAM}, ProgramEnvironment());
    ASSERT_TRUE(program.Started());
    window_ = FindWindow("--onlyvisible --class mt307c-konfig");
    ASSERT_FALSE(window_.empty());
    std::vector<int> iconSizes = WindowIconSizes(display_->Name(), std::stoul(window_));
    std::sort(iconSizes.begin(), iconSizes.end());
    EXPECT_EQ(iconSizes, (std::vector<int>{16, 24, 32, 48, 64}));
    // Time for the first paint, which would load whatever painting the window needs.
    std::this_thread::sleep_for(500ms);
    EXPECT_THAT(MappedFiles(program.Pid(), {"/plugins/imageformats/", "/plugins/iconengines/",
                                            "/libQt6Svg"}),
                ::testing::IsEmpty());
    EXPECT_THAT(MappedFiles(program.Pid(), {"/fonts/"}), ::testing::SizeIs(1));

    ASSERT_TRUE(RequestWindowClose(display_->Name(), std::stoul(window_)));
    const auto exitCode = program.WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

// At twice the density (QT_SCALE_FACTOR=2) the window is twice as large and drawn at that
// density, not a small window's picture blown up: in a blown-up picture every aligned square of
// two by two pixels would be of one colour.
TEST_F(XServerTest, AtScaleFactorTwoTheWindowIsTwiceAsLargeAndDrawnSharp)
{
    display_.reset();
    display_.emplace("2048x1536x24");  // room for the doubled window at its stored place
    ASSERT_TRUE(display_->Started());
    std::vector<TWindowPicture> pictures;
    for (const char* factor : {"1", "2"}) {
        std::vector<std::string> environment = ProgramEnvironment();
        environment.push_back(std::string("QT_SCALE_FACTOR=") + factor);
        TChildProcess program({MT_PROGRAM}, environment);
        ASSERT_TRUE(program.Started());
        window_ = FindWindow("--onlyvisible --class mt307c-konfig");
        ASSERT_FALSE(window_.empty());
        std::this_thread::sleep_for(500ms);  // the first paint
        std::optional<TWindowPicture> picture = WindowPicture(display_->Name(), std::stoul(window_));
        ASSERT_TRUE(picture.has_value()) << "factor " << factor;
        pictures.push_back(std::move(*picture));
        ASSERT_TRUE(RequestWindowClose(display_->Name(), std::stoul(window_)));
        const auto exitCode = program.WaitForExit(20s);
        ASSERT_TRUE(exitCode.has_value()) << "factor " << factor;
        EXPECT_EQ(*exitCode, 0);
    }
    const TWindowPicture& normal = pictures[0];
    const TWindowPicture& doubled = pictures[1];
    EXPECT_EQ(normal.width, 338);
    EXPECT_EQ(normal.height, 219);
    EXPECT_EQ(doubled.width, 2 * normal.width);
    EXPECT_EQ(doubled.height, 2 * normal.height);

    int mixedSquares = 0;
    for (int y = 0; y + 1 < doubled.height; y += 2)
        for (int x = 0; x + 1 < doubled.width; x += 2) {
            const auto at = [&](int dx, int dy) { return doubled.pixels[(y + dy) * doubled.width + x + dx]; };
            if (at(0, 0) != at(1, 0) || at(0, 0) != at(0, 1) || at(0, 0) != at(1, 1))
                ++mixedSquares;
        }
    // Texts and frame lines drawn at the high density leave thousands; a blown-up picture, none.
    EXPECT_GT(mixedSquares, 500) << "of " << (doubled.width / 2) * (doubled.height / 2);
}

// The window keeps its stored corner on a screen that holds it there; on a smaller one it moves
// just enough to be seen whole, and on one smaller than itself it sits at the top-left. Without
// a window manager the frame is the client area, 338 by 219.
TEST_F(XServerTest, StaysOnScreensOfEverySize)
{
    const struct {
        const char* screen;
        int x, y;
    } cases[] = {
        {"1024x768x24", 482, 265},
        {"820x484x24", 482, 265},  // holds it exactly
        {"640x480x24", 302, 261},
        {"800x400x24", 462, 181},
        {"320x200x24", 0, 0},
    };
    for (const auto& c : cases) {
        display_.reset();
        display_.emplace(c.screen);
        ASSERT_TRUE(display_->Started()) << c.screen;
        TChildProcess program({MT_PROGRAM}, ProgramEnvironment());
        ASSERT_TRUE(program.Started());
        window_ = FindWindow("--onlyvisible --class mt307c-konfig");
        ASSERT_FALSE(window_.empty()) << c.screen;
        const std::string geometry = XDoTool("getwindowgeometry --shell " + window_);
        EXPECT_THAT(geometry, ::testing::HasSubstr("X=" + std::to_string(c.x) + "\n")) << c.screen;
        EXPECT_THAT(geometry, ::testing::HasSubstr("Y=" + std::to_string(c.y) + "\n")) << c.screen;
        EXPECT_THAT(geometry, ::testing::HasSubstr("WIDTH=338\n")) << c.screen;
        ASSERT_TRUE(RequestWindowClose(display_->Name(), std::stoul(window_)));
        const auto exitCode = program.WaitForExit(20s);
        ASSERT_TRUE(exitCode.has_value()) << c.screen;
        EXPECT_EQ(*exitCode, 0);
    }
}

TEST(ProgramStartTest, EndsWithExitCodeOneWithoutADisplay)
{
    TChildProcess program({MT_PROGRAM}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    ASSERT_TRUE(program.Started());
    const auto exitCode = program.WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 1);
}

TEST(ProgramStartTest, EndsWithExitCodeOneWhenTheDisplayCannotBeReached)
{
    TChildProcess program({MT_PROGRAM}, {"DISPLAY=:4093", "QT_QPA_PLATFORM=xcb"});
    ASSERT_TRUE(program.Started());
    const auto exitCode = program.WaitForExit(20s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 1);
}

}  // namespace
