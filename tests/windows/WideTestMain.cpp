#include <windows.h>

#include <gtest/gtest.h>

// The test programs are built like the tool, with -municode: the entry point takes wide
// arguments. A crash must fail the test run, not wait for someone to close a dialog.
int wmain(int argc, wchar_t** argv)
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
