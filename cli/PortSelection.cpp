/*
 * Turns the line's choice of ports into tasks for the runner, and finds listed adapters by port,
 * serial or location. Named ports become tasks directly; otherwise the machine's listing is
 * filtered by Passing and each port left is handled like a named one. Waiting happens in two
 * places: for a filter's match while the tasks are built, and for each port's open once its job
 * runs on its session.
 */
#include "cli/PortSelection.h"

#include <algorithm>
#include <thread>

#include "cli/Platform.h"
#include "cli/PortFilter.h"
#include "serial/EComPort.h"

namespace {

using TClock = std::chrono::steady_clock;

// An empty result is no error here: one caller throws on it, while another may first wait for a
// match.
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

TPortJob OpeningFirst(const TCommandLine& line, const TPortJob& job)
{
    if (!line.waitPort)
        return job;
    // The wait and the job are captured by value, so the task does not depend on the line or the
    // job passed in still being there when it runs.
    return [wait = *line.waitPort, job](TPortSession& session) {
        OpenWaitingForPort(wait, session);
        return job(session);
    };
}

// The device to open under a listed name, where the line moves it away from the system's.
std::string OpenedAs(const TCommandLine& line, const std::string& name)
{
    // Empty makes TPortTask::Opened() fall back on the port's own name.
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

TPortTask TaskOnNamedPort(const TCommandLine& line, const std::string& port, const TPortJob& job)
{
    return {port, OpeningFirst(line, job), OpenedAs(line, port)};
}

TPortTask NoPortMatchedTask(const std::string& shownAs, std::chrono::milliseconds waited)
{
    // Whole seconds, cut and not rounded: 1500 ms reads as "1 s" and 999 ms as "0 s".
    const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    return {shownAs, [message = "No listed port matched within " + seconds + " s."](TPortSession&) {
                TPortOutcome outcome;
                outcome.kind = TOutcomeKind::PortFailed;
                outcome.message = message;
                return outcome;
            }};
}

std::vector<TPortTask> TasksOnChosenPorts(const TCommandLine& line, const TPortJob& job)
{
    std::vector<TPortTask> tasks;
    if (!line.ports.empty()) {
        // Names are not checked against the listing, and one given twice gets two tasks.
        for (const std::string& port : line.ports)
            tasks.push_back(TaskOnNamedPort(line, port, job));
        return tasks;
    }
    std::vector<TPortDescription> chosen = Passing(line, MachinePorts(line));
    if (line.waitPort) {
        // The time is checked before the sleep, so the last look may come after it is up: if
        // listing took no time, a wait of 250 ms would look at 0, 100, 200 and 300 ms. The first
        // listing with a match ends the wait, and ports that appear later are not added.
        for (const auto until = TClock::now() + *line.waitPort; chosen.empty() && TClock::now() < until;) {
            std::this_thread::sleep_for(kWaitPortPoll);
            chosen = Passing(line, MachinePorts(line));
        }
        if (chosen.empty())
            return {NoPortMatchedTask(FiltersInWords(line), *line.waitPort)};
    }
    if (chosen.empty())
        throw NoneChosen(line);
    // Each open starts a wait of its own, so finding and opening a port may together take about
    // twice --wait-port.
    for (const TPortDescription& port : chosen)
        tasks.push_back(TaskOnNamedPort(line, port.name, job));
    return tasks;
}

TIdentityMatch ResolveIdentity(const TCommandLine& line, const std::vector<TPortDescription>& listing,
                               TIdentityKey key, const std::string& value)
{
    TIdentityMatch match;
    if (key == TIdentityKey::Port) {
        const std::string device = DeviceIdentity(line, value);
        for (const TPortDescription& port : listing) {
            if (DeviceIdentity(line, port.name) == device)
                match.ports.push_back(port);
        }
        return match;
    }
    // A serial or a location names its adapters as --port-filter's key of that name picks them.
    const std::vector<TPortFilter> filter{{key == TIdentityKey::Serial ? "serial" : "location", value, {}}};
    for (const TPortDescription& port : listing) {
        if (PortPasses(filter, port))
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
            // Only a failed open is worth another try; other errors go on at once. The port is
            // tried at least once, even with a wait of zero.
            if (failure.ErrorNumber() != CE_OpenFailed || TClock::now() >= until)
                throw;
        }
        // Capped at the time left, so the last try falls at the deadline: a wait of 250 ms tries
        // at about 0, 100, 200 and 250 ms.
        std::this_thread::sleep_for(std::min<TClock::duration>(kWaitPortPoll, until - TClock::now()));
    }
}
