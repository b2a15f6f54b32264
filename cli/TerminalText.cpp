/*
 * Walks the text one UTF-8 character at a time and builds a copy in which control and direction
 * characters, and bytes that do not decode, appear as escapes. DecodeAt decides how many bytes
 * belong together, Unsafe judges the decoded code point, and TerminalText copies or escapes. Each
 * turn of the loop moves on by at least one byte, so malformed input cannot stall it.
 */
#include "cli/TerminalText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

struct TDecoded {
    std::uint32_t codePoint;
    std::size_t length;
};

// The UTF-8 character at `at`, or nullopt for a byte that does not start a valid one (overlong
// forms and surrogates included).
std::optional<TDecoded> DecodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return TDecoded{lead, 1};
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // The smallest code point that needs this length. The bytes C0 AF decode to 0x2F, below the
    // 0x80 of a two-byte form, and are refused as overlong.
    std::uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Tested before the continuation bytes are read, so that a character cut off by the end of the
    // text is not read past it.
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return TDecoded{codePoint, length};
}

// Judges code points, not bytes: C2 9B arrives here as 0x9B, while a bare 9B byte is already
// refused by DecodeAt.
bool Unsafe(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string TerminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escaped[16];
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<TDecoded> decoded = DecodeAt(text, at);
        if (!decoded) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
            shown += escaped;
            // Only one byte is given up, so a valid character right after a stray lead byte is
            // still decoded and kept.
            ++at;
            continue;
        }
        if (!Unsafe(decoded->codePoint)) {
            shown.append(text, at, decoded->length);
        } else if (decoded->codePoint < 0x80) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(decoded->codePoint));
            shown += escaped;
        } else {
            // Four digits are enough, since the highest code point Unsafe accepts is U+2069.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(decoded->codePoint));
            shown += escaped;
        }
        at += decoded->length;
    }
    return shown;
}
