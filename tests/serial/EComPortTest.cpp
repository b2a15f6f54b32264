/*
 * Builds an EComPort from an error number and a system code, then checks what it reports back:
 * message, number and code. Each number has a fixed text, and the code follows it in parentheses
 * only when it is above 0 and the number is not CE_PortNotOpen.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "serial/EComPort.h"

namespace {

struct MessageCase {
    TComErrorNumber number;
    int systemCode;
    const char* message;
    // What SystemCode() gives afterwards: the code handed in when the message shows it, otherwise
    // -1, so 0 and -7 both come back as -1.
    int keptCode;
};

class EComPortMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(EComPortMessage, IsTheFixedTextWithTheSystemCodeWhenThereIsOne)
{
    const MessageCase& c = GetParam();
    const EComPort error(c.number, c.systemCode);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(error.ErrorNumber(), c.number);
    EXPECT_EQ(error.SystemCode(), c.keptCode);
}

// The codes go in as errno names but the messages spell them as digits, so the rows hold only
// where the platform numbers them this way, as Linux does with EBUSY 16 and ENOTTY 25.
INSTANTIATE_TEST_SUITE_P(ErrorTable, EComPortMessage,
    testing::Values(
        MessageCase{CE_OpenFailed, ENOENT, "Unable to open com port (Error: 2)", ENOENT},
        MessageCase{CE_OpenFailed, EBUSY, "Unable to open com port (Error: 16)", EBUSY},
        MessageCase{CE_WriteFailed, EIO, "WriteFile function failed (Error: 5)", EIO},
        MessageCase{CE_ReadFailed, EIO, "ReadFile function failed (Error: 5)", EIO},
        MessageCase{CE_PurgeFailed, EBADF, "PurgeComm function failed (Error: 9)", EBADF},
        MessageCase{CE_SetStateFailed, EINVAL, "SetCommState function failed (Error: 22)", EINVAL},
        MessageCase{CE_SetTimeoutsFailed, ENOTTY, "SetCommTimeouts failed (Error: 25)", ENOTTY},
        MessageCase{CE_SetupComFailed, EIO, "SetupComm function failed (Error: 5)", EIO},
        MessageCase{CE_ClearComFailed, EIO, "ClearCommError function failed (Error: 5)", EIO},
        MessageCase{CE_ModemStatFailed, EIO, "GetCommModemStatus function failed (Error: 5)", EIO},
        // No code, or none greater than 0: the text stands alone and the code reads -1.
        MessageCase{CE_OpenFailed, 0, "Unable to open com port", -1},
        MessageCase{CE_ReadFailed, -1, "ReadFile function failed", -1},
        MessageCase{CE_ModemStatFailed, -7, "GetCommModemStatus function failed", -1},
        // "Port Not Open" never carries a code, even when one is handed in.
        MessageCase{CE_PortNotOpen, -1, "Port Not Open", -1},
        MessageCase{CE_PortNotOpen, EBADF, "Port Not Open", -1},
        MessageCase{CE_WriteFailed, 100000, "WriteFile function failed (Error: 100000)", 100000}));

}  // namespace
