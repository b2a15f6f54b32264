/*
 * Filters a device's text into something that fits on one line and joins it to the port's name.
 * The unwanted characters go first, then the outer blanks, then the port suffix, since each step
 * can bring the next one's target to the end of the text.
 */
#include "serial/PortListLine.h"

#include <algorithm>
#include <cctype>

namespace {

// UTF-8 of the characters that could reorder or break the line: U+2028, U+2029 (separators),
// U+202A to U+202E and U+2066 to U+2069 (embeddings, overrides, isolates).
bool IsLineBreakingFormat(std::string_view text, std::size_t at)
{
    // The length is checked first, so a sequence cut off by the end is not read past it.
    if (text.size() - at < 3 || static_cast<unsigned char>(text[at]) != 0xE2)
        return false;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    // E2 80 AE (U+202E) matches, while E2 80 94, an em dash, does not.
    return (second == 0x80 && third >= 0xA8 && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

// U+0080 to U+009F in UTF-8.
bool IsC1Control(std::string_view text, std::size_t at)
{
    return text.size() - at >= 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // The unsigned char parameters matter: tolower is undefined for a negative char other than
    // EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void TrimBlanks(std::string& text)
{
    const auto blank = [](char c) { return c == ' '; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
}

}  // namespace

std::string ShownDeviceText(std::string_view text, std::string_view portName)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            ++at;
        } else if (IsC1Control(text, at)) {
            at += 2;
        } else if (IsLineBreakingFormat(text, at)) {
            at += 3;
        } else {
            // Copying single bytes cannot split a character: continuation bytes (80 to BF) match
            // none of the tests above.
            shown += text[at++];
        }
    }
    TrimBlanks(shown);
    // "(COM5)" at the end, alone or after a blank.
    const std::string suffix = "(" + std::string(portName) + ")";
    // For COM5, "USB Serial (COM5)" has 17 bytes and the suffix 6; the byte before it is a blank,
    // so 11 stay and trimming leaves "USB Serial". "USB(COM5)" is kept whole.
    if (!portName.empty() && shown.size() >= suffix.size() &&
        EqualIgnoringCase(std::string_view(shown).substr(shown.size() - suffix.size()), suffix) &&
        (shown.size() == suffix.size() || shown[shown.size() - suffix.size() - 1] == ' ')) {
        shown.resize(shown.size() - suffix.size());
        TrimBlanks(shown);
    }
    return shown;
}

std::string PortListLine(const std::string& name, std::string_view description)
{
    const std::string shown = ShownDeviceText(description, name);
    return shown.empty() ? name : name + " \u2014 " + shown;
}
