#pragma once

#include <cstdint>

// The port object's settings, with the values this tool stores for its port (8N1, no flow
// control, DTR and RTS disabled, 1024-byte queues, 1000 ms time-outs, every event).
//
// What each platform applies. Windows hands the line fields (data, parity and stop bits, flow
// control, DiscardNull, EventChar) to SetCommState, the queue sizes to SetupComm, the time-outs
// to SetCommTimeouts and the event mask to SetCommMask. POSIX applies none of the line fields:
// its line is always raw 8N1 with no flow control and DTR and RTS lowered, which is what the
// stored values ask for; it leaves the queue sizes to the kernel, takes the total time-outs in
// its own transfer loops (ReadInterval is not used) and watches input and hang-ups whatever the
// event mask says. Both take the speed from the port's rate (CustomBaudRate for brCustom).
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
// The component's stored value of how events reach the window; nothing reads it (hand-offs
// always go through the port's sync target).
enum TSyncMethod { smThreadSync, smWindowSync, smNone };

// Port events, as mask bits.
enum TComEvent : std::uint32_t {
    evRxChar = 0x0001,
    evRxFlag = 0x0002,
    evTxEmpty = 0x0004,
    evCTS = 0x0008,
    evDSR = 0x0010,
    evRLSD = 0x0020,
    evBreak = 0x0040,
    evError = 0x0080,
    evRing = 0x0100,
    evRx80Full = 0x0400,
};
using TComEvents = std::uint32_t;
inline constexpr TComEvents kAllComEvents = 0x05FF;
// Not a port event of the mask: the event thread's report that the device hung up (unplugged,
// or the other end closed), after which it watches no more.
inline constexpr TComEvents evHangUp = 0x10000;

struct TComParity {
    TParityBits Bits = prNone;
    bool Check = false;
    bool Replace = false;
    char ReplaceChar = 0;
};

struct TComFlowControl {
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    TDTRFlowControl ControlDTR = dtrDisable;
    TRTSFlowControl ControlRTS = rtsDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
    bool DSRSensitivity = false;
    bool TxContinueOnXoff = false;
    char XonChar = 17;
    char XoffChar = 19;
};

struct TComBuffer {
    int InputSize = 1024;
    int OutputSize = 1024;
};

struct TComTimeouts {
    int ReadInterval = -1;  // no limit between bytes
    int ReadTotalMultiplier = 0;
    int ReadTotalConstant = 1000;
    int WriteTotalMultiplier = 0;
    int WriteTotalConstant = 1000;
};

struct TComSettings {
    TDataBits DataBits = dbEight;
    TComParity Parity;
    TStopBits StopBits = sbOneStopBit;
    TComFlowControl FlowControl;
    bool DiscardNull = false;
    char EventChar = 0;
    TComBuffer Buffer;
    TComTimeouts Timeouts;
    TComEvents Events = kAllComEvents;
    // The component's stored values; nothing reads them. Received data is always drained and
    // discarded while idle, as with TriggersOnRxChar off.
    bool TriggersOnRxChar = false;
    TSyncMethod SyncMethod = smThreadSync;
    std::uint32_t CustomBaudRate = 9600;
};
