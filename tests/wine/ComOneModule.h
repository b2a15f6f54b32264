#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/SimulatedModule.h"

// A simulated module of the test's own behind the Wine session's COM1 (or COM2 to COM8): the
// session maps each to a link in its folder, and the module points that link at its
// pseudo-terminal while it lives. Afterwards the link names the session's resting
// pseudo-terminal again, so that every Windows program still finds the port on a pseudo-terminal.
class TComOneModule {
public:
    explicit TComOneModule(TSimulatedModule::Config config = {}, int comNumber = 1);
    ~TComOneModule();
    TComOneModule(const TComOneModule&) = delete;
    TComOneModule& operator=(const TComOneModule&) = delete;

    TSimulatedModule& Module() { return *module_; }
    TSimulatedModule* operator->() { return &*module_; }

private:
    static TSimulatedModule::Config Linked(TSimulatedModule::Config config, const std::string& link);

    std::string link_;
    std::string resting_;  // where the link pointed before
    std::optional<TSimulatedModule> module_;  // gone before the link is put back
};

// How many processes other than this one hold `device` open.
int OtherProcessesHolding(const std::string& device);

// The same, once the count has come down to nothing or a second has passed. The wineserver
// keeps its own descriptor of a Windows process's port until it has reaped that process,
// which can be a moment after the process itself has ended.
int OtherProcessesHoldingOnceSettled(const std::string& device);
