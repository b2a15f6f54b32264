#pragma once

class TComPort;
class TOperationView;
struct TModuleState;

// Reads the module's channel. EComPort from the port ends it at the failing step and
// reaches the caller; every other outcome is a status text.
void ReadOperation(TComPort& port, TOperationView& view, TModuleState& state);
