/*
 * Wires a session's port to its hand-off queue and optional trace before naming it.
 */
#include "cli/PortSession.h"

TPortSession::TPortSession(const std::string& port, TTraceLog* trace)
{
    if (trace != nullptr) {
        trace_.emplace(*trace, port);
        port_.SetTransferObserver(&*trace_);
    }
    port_.SetSyncTarget(&target_);
    port_.SetPort(port);
}
