// Runs the read and write operations the way the tool does, for a test that starts this
// program as an ordinary user. Prints what happened, one "key=value" line each; the test
// judges it.
//
//   reliability_unprivileged_helper identity      who it runs as, nothing else
//   reliability_unprivileged_helper exchange      a module on a pseudo-terminal of our own
//   reliability_unprivileged_helper open <path>   a read on a device the test chose

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ModuleAt.h"

namespace {

constexpr int kChannelIndexToWrite = 43;  // channel 44

void PrintIdentity()
{
    std::printf("uid=%d\neuid=%d\ngid=%d\negid=%d\ngroups=%d\n", static_cast<int>(::getuid()),
                static_cast<int>(::geteuid()), static_cast<int>(::getgid()), static_cast<int>(::getegid()),
                ::getgroups(0, nullptr));
}

void PrintFailure(const EComPort& failure)
{
    std::printf("failure=%d\ncode=%d\nmessage=%s\n", failure.ErrorNumber(), failure.SystemCode(), failure.what());
}

int Exchange()
{
    TSimulatedModule module(ModuleAt(1200, 39));
    module.Start();
    TManualSyncTarget ui;
    TComPort port;
    port.SetSyncTarget(&ui);
    port.SetBaudRate(br1200);
    port.SetPort(module.DevicePath());
    std::printf("device=%s\n", module.DevicePath().c_str());

    TRecordingView view;
    TModuleState state;
    try {
        view.rateIndex = 0;
        ReadOperation(port, view, state);
        std::printf("read=%s\n", view.status.c_str());
        ui.ProcessPending();
        view.channelIndex = kChannelIndexToWrite;
        WriteOperation(port, view, state);
        std::printf("write=%s\n", view.status.c_str());
    } catch (const EComPort& failure) {
        PrintFailure(failure);
    }
    port.Close();
    module.Stop();
    std::printf("written=%s\n",
                module.Frequency() == FrequencyFromChannelIndex(kChannelIndexToWrite) ? "yes" : "no");
    return 0;
}

int Open(const std::string& path)
{
    TManualSyncTarget ui;
    TComPort port;
    port.SetSyncTarget(&ui);
    port.SetPort(path);
    TRecordingView view;
    TModuleState state;
    view.rateIndex = 0;
    try {
        ReadOperation(port, view, state);
    } catch (const EComPort& failure) {
        PrintFailure(failure);
    }
    std::printf("status=%s\nconnected=%d\n", view.status.c_str(), port.Connected() ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    PrintIdentity();
    if (argc == 2 && std::strcmp(argv[1], "identity") == 0)
        return 0;
    if (argc == 2 && std::strcmp(argv[1], "exchange") == 0)
        return Exchange();
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
        return Open(argv[2]);
    std::fprintf(stderr, "usage: %s identity | exchange | open <path>\n", argv[0]);
    return 2;
}
