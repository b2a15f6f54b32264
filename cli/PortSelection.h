#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PortRunner.h"
#include "serial/PortDescription.h"

// How often a port or a filter's match that is not there yet, or a busy port, is looked for
// again with --wait-port.
inline constexpr std::chrono::milliseconds kWaitPortPoll{100};

// The tasks of a command on the ports its line chooses: the named ones (--port) in their order,
// or the listed ports that pass --port-filter, or with --all-ports every listed port, in the
// list's order; each runs `job`. A filter that matches no listed port is wrong usage
// (TCommandLineError, nothing opened) unless --wait-port is given: the listing is then read again
// until a port matches or the time is up, and a filter still unmatched is one port-failed task.
// With --wait-port each port's open is also tried again while it fails (busy, or not there yet).
std::vector<TPortTask> TasksOnChosenPorts(const TCommandLine& line, const TPortJob& job);

// The task of `job` on `port` as --port names one: opened under the line's device folder, and
// with --wait-port its open tried again while it fails.
TPortTask TaskOnNamedPort(const TCommandLine& line, const std::string& port, const TPortJob& job);

// The task of what no listed port matched within `waited` (--wait-port), shown as `shownAs`:
// its one port-failed line says so.
TPortTask NoPortMatchedTask(const std::string& shownAs, std::chrono::milliseconds waited);

// The listed ports the line's filters (or --all-ports) choose, in the list's order; wrong usage
// when the filters choose none. For `ports`, which opens nothing.
std::vector<TPortDescription> ChosenListedPorts(const TCommandLine& line);

// What names one adapter in a plan's row.
enum class TIdentityKey { Port, Serial, Location };

struct TIdentityMatch {
    std::vector<TPortDescription> ports;  // none, the one, or the several that match
};

// The listed ports `value` names: by `port` the one of that device (as DeviceIdentity compares
// them), by `serial` and by `location` as --port-filter's key of that name picks them.
TIdentityMatch ResolveIdentity(const TCommandLine& line, const std::vector<TPortDescription>& listing,
                               TIdentityKey key, const std::string& value);

// Opens the session's port, trying again every kWaitPortPoll while the open fails (busy, or not
// there yet), until `wait` has passed; then the last failure goes on.
void OpenWaitingForPort(std::chrono::milliseconds wait, TPortSession& session);
