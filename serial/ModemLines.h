#pragma once

// The modem control lines. A device without them (a pseudo-terminal, some USB gadgets)
// answers ENOTTY or EINVAL; that is not a failure: its lines read as off.

// Lowers DTR and RTS; raises EComPort error 7.
void ClearDtrAndRts(int fd);

// The TIOCM_* bits of the lines; raises EComPort error 11.
int ReadModemStatus(int fd);
