#include "serial/windows/CommSettings.h"

namespace {

BYTE ParityOf(TParityBits bits)
{
    switch (bits) {
    case prNone: return NOPARITY;
    case prOdd: return ODDPARITY;
    case prEven: return EVENPARITY;
    case prMark: return MARKPARITY;
    case prSpace: return SPACEPARITY;
    }
    return NOPARITY;
}

BYTE StopBitsOf(TStopBits bits)
{
    switch (bits) {
    case sbOneStopBit: return ONESTOPBIT;
    case sbOne5StopBits: return ONE5STOPBITS;
    case sbTwoStopBits: return TWOSTOPBITS;
    }
    return ONESTOPBIT;
}

DWORD DtrControlOf(TDTRFlowControl control)
{
    switch (control) {
    case dtrDisable: return DTR_CONTROL_DISABLE;
    case dtrEnable: return DTR_CONTROL_ENABLE;
    case dtrHandshake: return DTR_CONTROL_HANDSHAKE;
    }
    return DTR_CONTROL_DISABLE;
}

DWORD RtsControlOf(TRTSFlowControl control)
{
    switch (control) {
    case rtsDisable: return RTS_CONTROL_DISABLE;
    case rtsEnable: return RTS_CONTROL_ENABLE;
    case rtsHandshake: return RTS_CONTROL_HANDSHAKE;
    case rtsToggle: return RTS_CONTROL_TOGGLE;
    }
    return RTS_CONTROL_DISABLE;
}

}  // namespace

DCB BuildDcb(const TComSettings& settings, std::uint32_t bitsPerSecond)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = bitsPerSecond;
    dcb.fBinary = TRUE;  // Windows supports no other mode; no byte value ends the input
    dcb.fParity = settings.Parity.Check ? TRUE : FALSE;
    dcb.fOutxCtsFlow = settings.FlowControl.OutCTSFlow ? TRUE : FALSE;
    dcb.fOutxDsrFlow = settings.FlowControl.OutDSRFlow ? TRUE : FALSE;
    dcb.fDtrControl = DtrControlOf(settings.FlowControl.ControlDTR);
    dcb.fDsrSensitivity = settings.FlowControl.DSRSensitivity ? TRUE : FALSE;
    dcb.fTXContinueOnXoff = settings.FlowControl.TxContinueOnXoff ? TRUE : FALSE;
    dcb.fOutX = settings.FlowControl.XonXoffOut ? TRUE : FALSE;
    dcb.fInX = settings.FlowControl.XonXoffIn ? TRUE : FALSE;
    dcb.fErrorChar = settings.Parity.Replace ? TRUE : FALSE;
    dcb.fNull = settings.DiscardNull ? TRUE : FALSE;
    dcb.fRtsControl = RtsControlOf(settings.FlowControl.ControlRTS);
    dcb.fAbortOnError = FALSE;  // a line error must never stop the transfers
    // The flow-control limits are a quarter of the input queue, as the settings ask for it.
    dcb.XonLim = static_cast<WORD>(settings.Buffer.InputSize / 4);
    dcb.XoffLim = static_cast<WORD>(settings.Buffer.InputSize / 4);
    dcb.ByteSize = static_cast<BYTE>(5 + static_cast<int>(settings.DataBits));
    dcb.Parity = ParityOf(settings.Parity.Bits);
    dcb.StopBits = StopBitsOf(settings.StopBits);
    dcb.XonChar = settings.FlowControl.XonChar;
    dcb.XoffChar = settings.FlowControl.XoffChar;
    dcb.ErrorChar = settings.Parity.ReplaceChar;
    dcb.EofChar = 0;
    dcb.EvtChar = settings.EventChar;
    return dcb;
}

COMMTIMEOUTS BuildCommTimeouts(const TComTimeouts& timeouts)
{
    COMMTIMEOUTS result{};
    result.ReadIntervalTimeout = static_cast<DWORD>(timeouts.ReadInterval);
    result.ReadTotalTimeoutMultiplier = static_cast<DWORD>(timeouts.ReadTotalMultiplier);
    result.ReadTotalTimeoutConstant = static_cast<DWORD>(timeouts.ReadTotalConstant);
    result.WriteTotalTimeoutMultiplier = static_cast<DWORD>(timeouts.WriteTotalMultiplier);
    result.WriteTotalTimeoutConstant = static_cast<DWORD>(timeouts.WriteTotalConstant);
    return result;
}
