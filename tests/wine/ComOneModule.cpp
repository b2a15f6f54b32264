/*
 * Swaps a simulated module in behind one of the session's COM links and back out, and counts the
 * processes holding a device. The constructor notes the link's present target before the module
 * takes the link over, and the destructor ends the module before restoring that target. The
 * counting reads /proc, so it sees Wine's processes as Linux ones.
 */
#include "tests/wine/ComOneModule.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tests/support/ProcessResources.h"

namespace fs = std::filesystem;

namespace {

std::string SessionLink(int comNumber)
{
    const char* session = std::getenv("MT_WINE_SESSION");
    if (session == nullptr || *session == '\0')
        throw std::runtime_error("not inside a Wine test session (MT_WINE_SESSION)");
    return std::string(session) + "/com" + std::to_string(comNumber);
}

}  // namespace

TSimulatedModule::Config TComOneModule::Linked(TSimulatedModule::Config config, const std::string& link)
{
    config.linkPath = link;
    return config;
}

// link_ is declared before resting_, which needs it. A missing link throws here, before a module
// exists.
TComOneModule::TComOneModule(TSimulatedModule::Config config, int comNumber)
    : link_(SessionLink(comNumber)), resting_(fs::read_symlink(link_).string())
{
    module_.emplace(Linked(std::move(config), link_));
    module_->Start();
}

TComOneModule::~TComOneModule()
{
    module_.reset();  // removes its link
    // Put back in one step, as the simulator does, so COM1 is never missing for long.
    const std::string temporary = link_ + ".resting";
    // Errors are dropped because a destructor must not throw. A leftover temporary goes first,
    // since a symlink cannot be created over an existing name.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fs::create_symlink(resting_, temporary, ignored);
    fs::rename(temporary, link_, ignored);
}

int OtherProcessesHolding(const std::string& device)
{
    const std::string self = std::to_string(getpid());
    int holders = 0;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        // A process whose descriptors cannot be listed gives an empty range and is not counted.
        std::error_code unreadable;
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (fs::read_symlink(fd.path(), gone).string() == device) {
                ++holders;
                // One process counts once, however many descriptors it has on the device.
                break;
            }
        }
    }
    return holders;
}

int OtherProcessesHoldingOnceSettled(const std::string& device)
{
    int holders = 0;
    // The condition stores each count, so on a timeout the last one is returned.
    WaitUntil([&] { return (holders = OtherProcessesHolding(device)) == 0; }, std::chrono::seconds(1));
    return holders;
}
