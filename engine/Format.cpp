#include "engine/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// printf's "%.*e" of a finite value into buf (64 bytes, 0-terminated), by to_chars: the same
// characters, made several times faster (labels are formatted many times a game second). A
// standard library without floating to_chars (the browser build's) uses printf itself.
void Scientific(char* buf, double value, int decimals) {
#if defined(__cpp_lib_to_chars)
    if (decimals >= 0 && decimals <= 40) {
        *std::to_chars(buf, buf + 63, value, std::chars_format::scientific, decimals).ptr = '\0';
        return;
    }
#endif
    std::snprintf(buf, 64, "%.*e", decimals, value);
}
}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A whole number below 10^15 (every count and coin total a label shows) is its own 15
    // significant digits: nothing to round, so its digits are written straight away.
    if (decimals >= 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char whole[24];
        const auto magnitude = static_cast<long long>(std::fabs(value));
        const char* end = std::to_chars(whole, whole + sizeof whole, magnitude).ptr;
        std::string out;
        out.reserve(static_cast<std::size_t>(end - whole) + static_cast<std::size_t>(decimals) + 2);
        if (value < 0) out += '-';
        out.append(whole, static_cast<std::size_t>(end - whole));
        if (decimals > 0) out.append(1, '.').append(static_cast<std::size_t>(decimals), '0');
        return out;
    }
    // Work on the 15 significant decimal digits of the value, as a decimal formatter would, and
    // round half away from zero there: 2.5 -> 3, 0.125 -> 0.13.
    char buf[64];
    Scientific(buf, std::fabs(value), 14);
    // buf is d.dddddddddddddde+XX: the digits d0 d1 d2 ... stand for d0.d1d2... x 10^exp.
    const char* e = std::strchr(buf, 'e');
    const int exp = std::atoi(e + 1);
    char digits[16];
    std::size_t count = 0;
    for (const char* c = buf; c < e; ++c)
        if (*c != '.') digits[count++] = *c;
    // Laid on a fixed grid: `intLen` integer digits, then the fraction's. Digit k of the grid:
    const std::size_t intLen = exp >= 0 ? static_cast<std::size_t>(exp) + 1 : 1;
    const std::size_t shift = exp >= 0 ? 0 : static_cast<std::size_t>(-exp);  // zeros before the digits
    auto gridDigit = [&](std::size_t k) { return k >= shift && k - shift < count ? digits[k - shift] : '0'; };
    const auto keep = static_cast<std::size_t>(decimals);
    // The kept digits, with a place in front for a carry out of the first.
    std::string kept(1 + intLen + keep, '0');
    for (std::size_t k = 0; k < intLen + keep; ++k) kept[1 + k] = gridDigit(k);
    if (gridDigit(intLen + keep) >= '5') {
        std::size_t i = kept.size();
        while (kept[i - 1] == '9') kept[--i] = '0';
        ++kept[i - 1];  // the front place takes the carry of all nines
    }
    const bool carried = kept[0] != '0';
    const bool allZero = kept.find_first_not_of('0') == std::string::npos;
    std::string out;
    out.reserve(kept.size() + 2);
    if (value < 0 && !allZero) out += '-';
    out.append(kept, carried ? 0 : 1, intLen + (carried ? 1 : 0));
    if (keep > 0) out.append(1, '.').append(kept, 1 + intLen, keep);
    return out;
}

std::string FormatGeneral(double value, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    Scientific(buf, value, significantDigits - 1);
    // buf: [-]d.ddddde[+-]xx
    const std::string_view s(buf);
    std::size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    int exp = std::atoi(buf + e + 1);
    bool neg = mant[0] == '-';
    if (neg) mant.remove_prefix(1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exp >= significantDigits || exp < -4) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out.append(1, '.').append(digits, 1, std::string::npos);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    } else if (exp >= 0) {
        std::size_t intLen = static_cast<std::size_t>(exp) + 1;
        if (digits.size() <= intLen) {
            out.assign(digits).append(intLen - digits.size(), '0');
        } else {
            out.assign(digits, 0, intLen).append(1, '.').append(digits, intLen, std::string::npos);
        }
    } else {
        out.assign("0.").append(static_cast<std::size_t>(-exp - 1), '0').append(digits);
    }
    if (neg) out.insert(out.begin(), '-');
    return out;
}

std::string FormatFloat(float value) {
    for (int digits = 1; digits <= 9; ++digits) {
        std::string s = FormatGeneral(value, digits);
        if (std::strtof(s.c_str(), nullptr) == value) return s;
    }
    return FormatGeneral(value, 9);
}

std::string FormatPieces(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inner = pattern.substr(i + 1, close - i - 1);
                bool numeric = !inner.empty();
                std::size_t index = 0;
                for (char d : inner) {
                    if (d < '0' || d > '9') { numeric = false; break; }
                    index = index * 10 + static_cast<std::size_t>(d - '0');
                }
                if (numeric && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when its first byte does not
// begin one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 == 0xE0) length = 3, low = 0xA0;
    else if (b0 == 0xED) length = 3, high = 0x9F;
    else if (b0 >= 0xE1 && b0 <= 0xEF) length = 3;
    else if (b0 == 0xF0) length = 4, low = 0x90;
    else if (b0 == 0xF4) length = 4, high = 0x8F;
    else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
    else return 0;
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

std::string Escape(std::string_view text, std::size_t maxChars, bool quoted) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (quoted) out += '"';
    std::size_t i = 0, chars = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = Utf8SequenceLength(text.substr(i));
        // U+0080..U+009F are encoded C2 80..C2 9F; some terminals act on them as controls.
        const bool c1 = length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (b == '\n') out += "\\n";
        else if (b == '\t') out += "\\t";
        else if (b == '\r') out += "\\r";
        else if (quoted && (b == '"' || b == '\\')) out.append(1, '\\').append(1, static_cast<char>(b));
        else if (length == 0 || b < 0x20 || b == 0x7F || c1) {
            // Each byte of the sequence on its own: \xC2\x9B, never a raw control.
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
                const auto e = static_cast<unsigned char>(text[i + k]);
                out.append("\\x").append(1, kHex[e >> 4]).append(1, kHex[e & 15]);
            }
        } else {
            out.append(text.substr(i, length));
        }
        i += std::max<std::size_t>(length, 1);
    }
    if (quoted) out += '"';
    if (i < text.size()) out += "\u2026 (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace

std::string EscapeForMessage(std::string_view text, std::size_t maxChars) { return Escape(text, maxChars, false); }

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) { return Escape(text, maxChars, true); }

}  // namespace engine
