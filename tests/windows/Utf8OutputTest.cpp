// mt307c.exe's output: UTF-16 to a console through a seam for WriteConsoleW, UTF-8 bytes
// elsewhere, in whole characters however the text is written.
#include "cli/windows/Utf8Output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The busy hint and the status text: Polish letters of two bytes, quotes of three.
const std::string kText = "COM3: Zapis udany. Port jest zajęty — „COM3” €\n";
const std::wstring kWide = L"COM3: Zapis udany. Port jest zajęty — „COM3” €\n";

TEST(Utf8Output, ConsoleGetsTheTextAsUtf16EvenWhenWrittenByteByByte)
{
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, kText.size()}) {
        std::wstring shown;
        std::size_t writes = 0;
        {
            TUtf8StreamBuf buffer = TUtf8StreamBuf::ForConsole([&](std::wstring_view text) {
                shown += text;
                ++writes;
                return true;
            });
            std::ostream out(&buffer);
            for (std::size_t at = 0; at < kText.size(); at += piece)
                out << kText.substr(at, piece) << std::flush;  // a flush inside a character, too
        }
        EXPECT_EQ(shown, kWide) << "written " << piece << " bytes at a time";
        EXPECT_GE(writes, 1u);
    }
}

TEST(Utf8Output, BytesPassAsTheyAreAndNothingIsLeftAtTheEnd)
{
    std::string written;
    {
        TUtf8StreamBuf buffer = TUtf8StreamBuf::ForBytes([&](std::string_view bytes) {
            written += bytes;
            return true;
        });
        std::ostream out(&buffer);
        out << kText << "no line end, and half a character: \xc4";
    }
    EXPECT_EQ(written, kText + "no line end, and half a character: \xc4");
}

// A line is handed on when it is whole, before any flush: a script reading the pipe sees it.
TEST(Utf8Output, WholeLineIsHandedOnWithoutAFlush)
{
    std::string written;
    TUtf8StreamBuf buffer = TUtf8StreamBuf::ForBytes([&](std::string_view bytes) {
        written += bytes;
        return true;
    });
    std::ostream out(&buffer);
    out << "COM1: Odczyt udany.\n";
    EXPECT_EQ(written, "COM1: Odczyt udany.\n");
}

}  // namespace
