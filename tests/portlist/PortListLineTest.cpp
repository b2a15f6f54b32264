#include "serial/PortListLine.h"

#include <gtest/gtest.h>

#include <string>

// What the open port list shows beside a port of what its device calls itself, on both
// platforms: a device names itself, so its text must not be able to reorder, break or spoof
// the line.
namespace {

struct LineCase {
    const char* title;
    std::string name;
    std::string description;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.title;
}

class PortListLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PortListLineTest, NameThenTheDevicesTextMadeFitForOneLine) {
    EXPECT_EQ(PortListLine(GetParam().name, GetParam().description), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, PortListLineTest,
    ::testing::Values(
        LineCase{"ProductAndMaker", "ttyUSB0", "FT232R USB UART (FTDI)", "ttyUSB0 \u2014 FT232R USB UART (FTDI)"},
        LineCase{"NoDescriptionIsTheNameAlone", "ttyS0", "", "ttyS0"},
        LineCase{"FriendlyNamesOwnPortDropped", "COM5", "USB-SERIAL CH340 (COM5)", "COM5 \u2014 USB-SERIAL CH340"},
        LineCase{"OwnPortInAnyLetterCase", "com10", "USB Serial Port (COM10)", "com10 \u2014 USB Serial Port"},
        LineCase{"AnotherPortsSuffixStays", "COM5", "USB-SERIAL CH340 (COM3)", "COM5 \u2014 USB-SERIAL CH340 (COM3)"},
        LineCase{"SuffixOnlyAtTheEnd", "COM5", "Port (COM5) spare", "COM5 \u2014 Port (COM5) spare"},
        LineCase{"LongerNameIsNotTheSuffix", "COM1", "Port (COM10)", "COM1 \u2014 Port (COM10)"},
        LineCase{"EscapeSequenceLosesItsControls", "ttyUSB0", "Evil\x1b]2;owned\x07", "ttyUSB0 \u2014 Evil]2;owned"},
        LineCase{"TabsAndLineBreaksRemoved", "ttyUSB0", "Two\r\nlines\tand\x7f" "DEL", "ttyUSB0 \u2014 TwolinesandDEL"},
        LineCase{"C1ControlsRemoved", "ttyUSB0", "A\u0085B\u009bC\u0080D", "ttyUSB0 \u2014 ABCD"},
        LineCase{"OverridesAndEmbeddingsRemoved", "ttyUSB0", "\u202eFTDI\u202c \u202a\u202b\u202dx",
                 "ttyUSB0 \u2014 FTDI x"},
        LineCase{"IsolatesRemoved", "COM5", "\u2066CH340\u2069 \u2067y\u2068", "COM5 \u2014 CH340 y"},
        LineCase{"LineAndParagraphSeparatorsRemoved", "COM5", "a\u2028b\u2029c", "COM5 \u2014 abc"},
        LineCase{"OverrideHidingTheSuffixStillDropsIt", "COM5", "CH340 (COM5)\u202e", "COM5 \u2014 CH340"},
        LineCase{"OtherFormatCharactersAndLettersStay", "COM5", "\u200e\u0141\u00f3d\u017a \u2014 \u05d0",
                 "COM5 \u2014 \u200e\u0141\u00f3d\u017a \u2014 \u05d0"},
        LineCase{"BytesThatAreNotUtf8Stay", "ttyUSB0", "Z\xff\xe2\x80", "ttyUSB0 \u2014 Z\xff\xe2\x80"},
        LineCase{"BlanksAtTheEndsGo", "ttyUSB0", "  Uno  ", "ttyUSB0 \u2014 Uno"},
        LineCase{"NothingLeftIsTheNameAlone", "ttyUSB0", " \x1b\u202e ", "ttyUSB0"},
        LineCase{"OnlyTheOwnPortIsNoDescription", "COM5", " (COM5)", "COM5"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
