#include "engine/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Work on the 15 significant decimal digits of the value, as a decimal formatter would, and
    // round half away from zero there: 2.5 -> 3, 0.125 -> 0.13.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // Read in place: a copy of these 20 characters would be a heap allocation per label shown.
    const std::string_view s(buf);
    std::size_t e = s.find('e');
    int exp = std::atoi(buf + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    // digits d0 d1 d2 ... stand for d0.d1d2... x 10^exp; lay them on a fixed grid.
    std::string intPart, frac;
    if (exp >= 0) {
        std::size_t intLen = static_cast<std::size_t>(exp) + 1;
        if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
        intPart = digits.substr(0, intLen);
        frac = digits.substr(intLen);
    } else {
        intPart = "0";
        frac = std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    }
    std::size_t keep = static_cast<std::size_t>(decimals);
    if (frac.size() < keep + 1) frac.append(keep + 1 - frac.size(), '0');
    std::string kept = intPart + frac.substr(0, keep);
    if (frac[keep] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) kept.insert(kept.begin(), '1');
        else ++kept[i - 1];
    }
    std::size_t intLen = kept.size() - keep;
    std::string out = kept.substr(0, intLen);
    if (keep > 0) out.append(1, '.').append(kept, intLen, std::string::npos);
    bool allZero = kept.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !allZero) out.insert(out.begin(), '-');
    return out;
}

std::string FormatGeneral(double value, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, value);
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

}  // namespace engine
