// Start-up cost of each edition's window against its anchor, a window with the same controls and
// no logic: the time from launch until the window is mapped on the X display, and the resident
// memory (VmRSS) once it has been up for a second. The tool and its anchor start in turns, after
// one warm-up start of each; medians of the runs.
//
//   mt307c-startup-bench [linux] [RUNS]     on a private Xvfb of its own
//   tests/windows/wine-session build/default/bin/mt307c-startup-bench windows [RUNS]
//                                           under Wine, on the session's display, the exes
//                                           of build/windows stripped as the download has them
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/XDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kCaption = "Program konfiguracyjny Kovrel MT-307c";
constexpr int kDefaultRuns = 11;
constexpr auto kSettle = 1000ms;      // after the map: the first paint and what it loads
constexpr auto kMapTimeout = 30s;

struct TStart {
    double mappedMs;
    long residentKiB;
};

struct TSubject {
    const char* name;
    std::vector<std::string> argv;
    std::vector<TStart> starts;
};

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The window's caption: _NET_WM_NAME, else WM_NAME.
std::string WindowName(Display* x, Window window)
{
    std::string name;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &remaining,
                           &data) == Success && data && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    char* fetched = nullptr;
    if (name.empty() && XFetchName(x, window, &fetched) && fetched) {
        name = fetched;
        XFree(fetched);
    }
    return name;
}

// The process that owns the window (_NET_WM_PID): under Wine not always the one started.
pid_t WindowPid(Display* x, Window window)
{
    pid_t pid = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits for the map of a top-level window with the tool's caption; the window, or None.
Window WaitForMap(Display* x, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MapNotify && WindowName(x, event.xmap.window) == kCaption)
                return event.xmap.window;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{ConnectionNumber(x), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(std::max<long>(1, left.count())));
    }
    return None;
}

// One start of the subject; nullopt, with the reason on stderr, when it brought no window up.
// `x` watches the root window for maps.
std::optional<TStart> StartOnce(Display* x, const std::string& display, const TSubject& subject,
                                const std::vector<std::string>& environment)
{
    XSync(x, True);  // nothing mapped before the launch counts

    const Clock::time_point launched = Clock::now();
    std::optional<TStart> start;
    {
        TChildProcess program(subject.argv, environment);
        const Window window = program.Started() ? WaitForMap(x, launched + kMapTimeout) : None;
        if (window == None) {
            std::fprintf(stderr, "%s: no window with the caption \"%s\"\n", subject.name,
                         kCaption.c_str());
        } else {
            const double mappedMs =
                std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
            const pid_t owner = WindowPid(x, window);
            std::this_thread::sleep_for(kSettle);
            const long resident = ResidentKiB(owner > 0 ? owner : program.Pid());
            if (resident > 0)
                start = TStart{mappedMs, resident};
            else
                std::fprintf(stderr, "%s: no resident memory for process %d\n", subject.name,
                             static_cast<int>(owner > 0 ? owner : program.Pid()));
            RequestWindowClose(display, window);
            program.WaitForExit(10s);
        }
    }  // a program still running is ended with its group here
    return start;
}

template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The subject's medians (start-up ms, VmRSS KiB), after a line with them and their ranges.
std::pair<double, double> Report(const TSubject& subject)
{
    std::vector<double> times;
    std::vector<long> resident;
    for (const TStart& start : subject.starts) {
        times.push_back(start.mappedMs);
        resident.push_back(start.residentKiB);
    }
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    const auto [least, most] = std::minmax_element(resident.begin(), resident.end());
    std::printf("%-8s start-up %7.1f ms (%.1f to %.1f)   VmRSS %6ld KiB (%ld to %ld)\n",
                subject.name, Median(times), *fastest, *slowest, Median(resident), *least, *most);
    return {Median(times), static_cast<double>(Median(resident))};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string edition = argc > 1 ? argv[1] : "linux";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    if (edition != "linux" && edition != "windows") {
        std::fprintf(stderr, "usage: mt307c-startup-bench [linux|windows] [RUNS]\n");
        return 2;
    }

    std::optional<TVirtualDisplay> ownDisplay;
    std::string display;
    std::vector<std::string> environment;
    TSubject tool{"tool", {}, {}};
    TSubject anchor{"anchor", {}, {}};
    if (edition == "linux") {
        ownDisplay.emplace();
        if (!ownDisplay->Started()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        display = ownDisplay->Name();
        environment = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
        tool.argv = {MT_LINUX_TOOL};
        anchor.argv = {MT_LINUX_ANCHOR};
    } else {
        const char* session = std::getenv("MT_WINE_SESSION");
        const char* sessionDisplay = std::getenv("DISPLAY");
        if (!session || !sessionDisplay) {
            std::fprintf(stderr, "run it in the Windows test session: tests/windows/wine-session %s\n",
                         "build/default/bin/mt307c-startup-bench windows");
            return 2;
        }
        display = sessionDisplay;
        // Stripped, as the download ships them: Wine reads a MinGW exe's debug sections into
        // memory with the rest of the image, megabytes that no user's copy has.
        const std::string bin = MT_SOURCE_DIR "/build/windows/bin/";
        const std::string run = MT_SOURCE_DIR "/tests/windows/wine-run";
        for (auto [subject, exe] : {std::pair{&tool, "mt307c-konfig.exe"},
                                    std::pair{&anchor, "mt307c-win32-anchor.exe"}}) {
            const std::string stripped = std::string(session) + "/stripped-" + exe;
            if (!RunCommand("x86_64-w64-mingw32-strip -o '" + stripped + "' '" + bin + exe + "'").ok) {
                std::fprintf(stderr, "cannot strip %s%s (build the windows preset)\n", bin.c_str(), exe);
                return 1;
            }
            subject->argv = {run, stripped};
        }
    }

    // One connection for the whole run: with none left between two starts, the X server would
    // reset and refuse the next one for a moment.
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        std::fprintf(stderr, "cannot reach the display %s\n", display.c_str());
        return 1;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);

    std::printf("%s edition, %d runs each; load average %s\n", edition.c_str(), runs,
                LoadAverage().c_str());
    std::fflush(stdout);
    for (int run = -1; run < runs; ++run) {  // the first pair warms the caches up
        // Alternate who goes first, so that neither always follows the other's exit.
        TSubject* order[2] = {&tool, &anchor};
        if (run % 2 != 0)
            std::swap(order[0], order[1]);
        for (TSubject* subject : order) {
            const std::optional<TStart> start = StartOnce(x, display, *subject, environment);
            if (!start)
                return 1;
            if (run >= 0)
                subject->starts.push_back(*start);
        }
    }
    const auto [anchorMs, anchorKiB] = Report(anchor);
    const auto [toolMs, toolKiB] = Report(tool);
    std::printf("ratio    start-up %.3f   VmRSS %.3f   (tool's median to the anchor's)\n",
                toolMs / anchorMs, toolKiB / anchorKiB);
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    XCloseDisplay(x);
    return 0;
}
