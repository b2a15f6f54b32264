#pragma once

class TComPort;
class TOperationView;
struct TModuleState;

// Writes the selected channel, then the paired and serial rates of the selected rate, and
// switches the port to that rate. EComPort ends it at the failing step and reaches the caller.
void WriteOperation(TComPort& port, TOperationView& view, TModuleState& state);
