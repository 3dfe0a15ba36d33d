/*
 * Parses numbers from text independently of the C locale. TryParseInt reads the digits itself,
 * while the float and double versions share ParseFloating, where CleanFloatText checks the form
 * and from_chars converts the result. Surrounding white space is ignored, and value is written
 * only on success, so a failed call leaves the caller's variable as it was.
 */
#include "framework/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text of a floating point number without its group separators, ready for from_chars; empty
// when the text is not a number of the culture.
std::string CleanFloatText(std::string_view text) {
    std::string_view s = TrimSpace(text);
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // Only a minus is copied, because from_chars does not accept a leading plus.
        if (s[i] == '-') out += '-';
        ++i;
    }
    bool digits = false;
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == ','); ++i) {
        // Commas before the point are skipped without checking the group size: "1,234.5" becomes
        // "1234.5" and "1,2" becomes "12".
        if (s[i] == ',') continue;
        out += s[i];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        out += '.';
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            out += s[i];
            digits = true;
        }
    }
    // One digit on either side of the point is enough, so ".5" and "5." pass while "-" and "."
    // fail.
    if (!digits) return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
        bool expDigits = false;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            out += s[i];
            expDigits = true;
        }
        if (!expDigits) return {};
    }
    // Leftover characters, such as the "x" in "12x" or a comma after the point, make the whole
    // text invalid.
    return i == s.size() ? out : std::string();
}

template <class F>
bool ParseFloating(std::string_view text, F& value) {
    std::string clean = CleanFloatText(text);
    if (clean.empty()) return false;
    F v{};
    auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    // Refuses values outside the range of F, such as "1e999".
    if (ec != std::errc() || end != clean.data() + clean.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

bool NumberText::TryParseInt(std::string_view text, int32_t& value) {
    std::string_view s = TrimSpace(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    int64_t v = 0;
    for (char c : s) {
        // Group separators are not accepted here: "1,000" fails as an integer although
        // TryParseFloat reads it.
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
        // Checking after each digit keeps v small enough that the next multiplication cannot
        // overflow, however long the text. The limit is one above INT32_MAX so that "-2147483648"
        // gets through; the range check after the sign refuses the same digits without a minus.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool NumberText::TryParseFloat(std::string_view text, float& value) {
    return ParseFloating(text, value);
}

bool NumberText::TryParseDouble(std::string_view text, double& value) {
    return ParseFloating(text, value);
}
