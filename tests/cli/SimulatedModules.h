#pragma once

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/SimulatedModule.h"
#include "tests/support/ModuleAt.h"

// A simulated module on its own pseudo-terminal, answering only at its serial rate, on
// `channel` (a number, 1 to 81).
inline std::unique_ptr<TSimulatedModule> StartModule(std::uint32_t serialRate = 1200, int channel = 39,
                                                     bool requireMatchingSpeed = true)
{
    TSimulatedModule::Config config = ModuleAt(serialRate, channel);
    config.requireMatchingSpeed = requireMatchingSpeed;
    auto module = std::make_unique<TSimulatedModule>(config);
    module->Start();
    return module;
}

// Another program holding a port the way a terminal program does.
class THeldPort {
public:
    explicit THeldPort(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~THeldPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    THeldPort(const THeldPort&) = delete;
    THeldPort& operator=(const THeldPort&) = delete;
    bool Held() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

// Whether a port can be taken for exclusive use right now (its last user has let go).
inline bool PortIsFree(const std::string& path)
{
    THeldPort probe(path);
    return probe.Held();
}

inline nlohmann::json ParseJsonLine(const std::string& line)
{
    return nlohmann::json::parse(line);
}
