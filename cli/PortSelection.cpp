#include "cli/PortSelection.h"

#include <algorithm>
#include <thread>

#include "cli/Platform.h"
#include "serial/EComPort.h"

namespace {

using TClock = std::chrono::steady_clock;

std::vector<TPortDescription> Passing(const TCommandLine& line, const std::vector<TPortDescription>& listing)
{
    std::vector<TPortDescription> chosen;
    for (const TPortDescription& port : listing) {
        if (line.allPorts || PortPasses(line.portFilters, port))
            chosen.push_back(port);
    }
    return chosen;
}

std::string FiltersInWords(const TCommandLine& line)
{
    if (line.allPorts)
        return "--all-ports";
    std::string words;
    for (const TPortFilter& filter : line.portFilters)
        words += (words.empty() ? "" : " ") + filter.given;
    return words;
}

TCommandLineError NoneChosen(const TCommandLine& line)
{
    const std::string option = line.allPorts ? "--all-ports" : "--port-filter";
    return TCommandLineError(option + ": no listed port matches " + FiltersInWords(line));
}

// The filter's task when no port matched in the time: a port-failed line under the filter's words.
TPortTask UnmatchedTask(const TCommandLine& line)
{
    const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*line.waitPort).count());
    const std::string message = "No listed port matched within " + seconds + " s.";
    return {FiltersInWords(line), [message](TPortSession&) {
                TPortOutcome outcome;
                outcome.kind = TOutcomeKind::PortFailed;
                outcome.message = message;
                return outcome;
            },
            {}};
}

TPortJob OpeningFirst(const TCommandLine& line, const TPortJob& job)
{
    if (!line.waitPort)
        return job;
    return [wait = *line.waitPort, job](TPortSession& session) {
        OpenWaitingForPort(wait, session);
        return job(session);
    };
}

// The device to open under a listed name, where the line moves it away from the system's.
std::string OpenedAs(const TCommandLine& line, const std::string& name)
{
    return line.deviceFolder.empty() ? std::string() : DeviceOfPort(line, name);
}

}  // namespace

std::vector<TPortDescription> ChosenListedPorts(const TCommandLine& line)
{
    std::vector<TPortDescription> chosen = Passing(line, MachinePorts(line));
    if (chosen.empty())
        throw NoneChosen(line);
    return chosen;
}

std::vector<TPortTask> TasksOnChosenPorts(const TCommandLine& line, const TPortJob& job)
{
    const TPortJob run = OpeningFirst(line, job);
    std::vector<TPortTask> tasks;
    if (!line.ports.empty()) {
        for (const std::string& port : line.ports)
            tasks.push_back({port, run, OpenedAs(line, port)});
        return tasks;
    }
    std::vector<TPortDescription> chosen = Passing(line, MachinePorts(line));
    if (line.waitPort) {
        for (const auto until = TClock::now() + *line.waitPort; chosen.empty() && TClock::now() < until;) {
            std::this_thread::sleep_for(kWaitPortPoll);
            chosen = Passing(line, MachinePorts(line));
        }
        if (chosen.empty())
            return {UnmatchedTask(line)};
    }
    if (chosen.empty())
        throw NoneChosen(line);
    for (const TPortDescription& port : chosen)
        tasks.push_back({port.name, run, OpenedAs(line, port.name)});
    return tasks;
}

TIdentityMatch ResolveIdentity(const TCommandLine& line, const std::vector<TPortDescription>& listing,
                               TIdentityKey key, const std::string& value)
{
    TIdentityMatch match;
    const std::string device = key == TIdentityKey::Port ? DeviceIdentity(line, value) : std::string();
    for (const TPortDescription& port : listing) {
        bool named = false;
        switch (key) {
        case TIdentityKey::Port: named = DeviceIdentity(line, port.name) == device; break;
        case TIdentityKey::Serial: named = !port.serial.empty() && port.serial == value; break;
        case TIdentityKey::Location: named = !port.location.empty() && WildcardMatches(value, port.location); break;
        }
        if (named)
            match.ports.push_back(port);
    }
    return match;
}

void OpenWaitingForPort(std::chrono::milliseconds wait, TPortSession& session)
{
    const auto until = TClock::now() + wait;
    for (;;) {
        try {
            session.Port().Open();
            return;
        } catch (const EComPort& failure) {
            if (failure.ErrorNumber() != CE_OpenFailed || TClock::now() >= until)
                throw;
        }
        std::this_thread::sleep_for(std::min<TClock::duration>(kWaitPortPoll, until - TClock::now()));
    }
}
