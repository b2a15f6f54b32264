/*
 * Builds the exception for a serial failure, composing its message once in the constructor from
 * the number's fixed text and the system code. The methods that add a mark or a path work on a
 * copy and return it, so the original stays as it was, chained calls add up and the message never
 * changes.
 */
#include "serial/EComPort.h"

#include <utility>

namespace {

// Folds zero and negative codes into -1, so that one value stands for no known code.
int KnownCode(TComErrorNumber number, int systemCode)
{
    // "Port Not Open" is a state of the object, never a system failure.
    if (number == CE_PortNotOpen || systemCode <= 0)
        return -1;
    return systemCode;
}

std::string Message(TComErrorNumber number, int code)
{
    std::string message = EComPort::Text(number);
    if (code > 0)
        message += " (Error: " + std::to_string(code) + ")";
    return message;
}

}  // namespace

// Message and stored code both go through KnownCode and so agree: CE_ReadFailed with 5 reads
// "ReadFile function failed (Error: 5)", with 0 the text alone.
EComPort::EComPort(TComErrorNumber number, int systemCode)
    : std::runtime_error(Message(number, KnownCode(number, systemCode))),
      number_(number),
      systemCode_(KnownCode(number, systemCode))
{
}

EComPort EComPort::AsDeviceGone() const
{
    EComPort gone(*this);
    gone.deviceGone_ = true;
    return gone;
}

EComPort EComPort::AsHeldByItsDriver() const
{
    EComPort held(*this);
    held.heldByItsDriver_ = true;
    return held;
}

EComPort EComPort::OnDevice(std::string path) const
{
    EComPort met(*this);
    met.device_ = std::move(path);
    return met;
}

const char* EComPort::Text(TComErrorNumber number)
{
    switch (number) {
    case CE_OpenFailed: return "Unable to open com port";
    case CE_WriteFailed: return "WriteFile function failed";
    case CE_ReadFailed: return "ReadFile function failed";
    case CE_PurgeFailed: return "PurgeComm function failed";
    case CE_SetStateFailed: return "SetCommState function failed";
    case CE_SetTimeoutsFailed: return "SetCommTimeouts failed";
    case CE_SetupComFailed: return "SetupComm function failed";
    case CE_ClearComFailed: return "ClearCommError function failed";
    case CE_ModemStatFailed: return "GetCommModemStatus function failed";
    case CE_PortNotOpen: return "Port Not Open";
    }
    // The port object raises only the numbers above.
    return "Serial port failure";
}
