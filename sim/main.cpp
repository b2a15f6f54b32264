// mt307c-sim: a simulated MT-307c on a pseudo-terminal, for trying the tool without the module.

#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "sim/SimOptions.h"
#include "sim/SimulatedModule.h"

namespace {

std::string Hex(const TSimulatedModule::Bytes& bytes)
{
    std::string text;
    char digits[4];
    for (const auto byte : bytes) {
        std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", byte);
        text += digits;
    }
    return text;
}

// Waits up to `timeout` for SIGINT or SIGTERM (blocked in every thread); true if one came.
bool StopSignalArrived(const sigset_t& stopSignals, std::chrono::milliseconds timeout)
{
    const timespec wait{static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1000000};
    return sigtimedwait(&stopSignals, nullptr, &wait) > 0;
}

void Configure(TSimulatedModule& module, const TSimOptions& options)
{
    module.SetShortLength(options.shortLength);
    module.SetLateDelay(options.lateDelay);
    module.SetExtraBytes(options.extraBytes);
    if (options.garbageBytes > 0)
        module.SetGarbage(options.garbageBytes, options.garbageInterval);
    module.SetFault(options.fault);
}

int Serve(const TSimOptions& options, const sigset_t& stopSignals)
{
    TSimulatedModule module(options.config);
    Configure(module, options);
    module.Start();
    std::cout << module.DevicePath() << std::endl;
    std::cerr << "mt307c-sim: " << module.Frequency() << " Hz, serial rate " << module.SerialRate()
              << " bit/s, paired rate " << module.PairedRate() << "; stop with Ctrl+C" << std::endl;

    std::size_t logged = 0;
    for (;;) {
        module.WaitForFrames(logged + 1, std::chrono::milliseconds(100));
        const auto heard = module.Heard();
        for (; logged < heard.size(); ++logged) {
            const auto& frame = heard[logged];
            std::cout << Hex(frame.bytes) << "  at " << frame.lineSpeed << " bit/s";
            if (!frame.accepted)
                std::cout << ", not the module's rate: no answer";
            std::cout << std::endl;
        }
        if (!module.IsOpen()) {
            std::cerr << "mt307c-sim: hung up the line" << std::endl;
            if (StopSignalArrived(stopSignals, std::chrono::seconds(1)))
                return 0;
            module.Reopen();
            std::cerr << "mt307c-sim: the module is back on " << module.SlavePath() << std::endl;
        }
        if (StopSignalArrived(stopSignals, std::chrono::milliseconds(0)))
            return 0;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "mt307c-sim";
    TSimOptions options;
    try {
        options = ParseSimOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const TUsageError& error) {
        std::cerr << program << ": " << error.what() << "\nTry '" << program << " --help'." << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << SimUsage(program) << std::flush;
        return 0;
    }

    // Blocked before the module's thread exists, so that it inherits the mask and the
    // signals wait for sigtimedwait() here; the module and its link then end cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a closed log reader must not kill us before the clean-up

    try {
        return Serve(options, stopSignals);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << std::endl;
        return 1;
    }
}
