/*
 * Copies text for display and replaces the bytes a terminal could act on with visible escapes.
 * Both public functions call Escape and differ only in whether line feeds survive; Escape asks
 * Utf8Length about every byte from 0x80 up.
 */
#include "app/TerminalText.h"

#include <cstdio>

namespace cli {

namespace {

// Length of the well-formed UTF-8 sequence at text[i] (no overlongs, no surrogates), 0 when
// there is none.
size_t Utf8Length(std::string_view text, size_t i) {
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut short by the
    // end of the text is rejected without further bounds tests.
    const auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned c = at(i);
    const auto cont = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned d = at(i + 1);
        // After E0 a lower second byte would be an overlong form; after ED a higher one would be a
        // surrogate, as in ED A0 80 for U+D800.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned d = at(i + 1);
        // F4 90 would start a code point above U+10FFFF.
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

std::string Escape(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n' && keepLineFeeds) {
            out += '\n';
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            ++i;
            continue;
        }
        const size_t len = c >= 0x80 ? Utf8Length(text, i) : 0;
        // U+0080 to U+009F are controls too (a terminal takes U+009B as an escape introducer).
        const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (len > 0 && !c1) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // A bad byte is escaped alone and scanning resumes right after it: C3 41 gives \xC3A,
        // while U+009B gives \xC2\x9B.
        const size_t n = c1 ? 2 : 1;
        for (size_t k = 0; k < n; ++k) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i + k]));
            out += buf;
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string ForTerminal(std::string_view text) { return Escape(text, false); }
std::string ForTerminalLines(std::string_view text) { return Escape(text, true); }

}  // namespace cli
