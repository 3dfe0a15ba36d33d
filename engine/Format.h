#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Culture-independent number texts: digits, "." as decimal point, no group separators,
// halves rounded away from zero.
std::string FormatFixed(double value, int decimals);
// Shortest text that reads back as the same float/double ("general" form, like 12.5 or 1.5E+16).
std::string FormatGeneral(double value, int significantDigits);
std::string FormatFloat(float value);  // the float's shortest round-trip text

template <class T>
std::string ToText(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                  std::is_convertible_v<T, const char*>) {
        return std::string(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<T>) {
        return FormatGeneral(static_cast<double>(v), std::is_same_v<T, float> ? 7 : 15);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(v));
    } else {
        return std::to_string(v);
    }
}

// Fills "{0}", "{1}" … placeholders; "{{" and "}}" stand for braces. A placeholder without an
// argument stays as written.
std::string FormatPieces(std::string_view pattern, const std::vector<std::string>& args);

template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
    return FormatPieces(pattern, std::vector<std::string>{ToText(args)...});
}

// A text from outside (a command, a saved value, a table cell) made fit for one line of a message:
// control bytes (C0, DEL, and the C1 controls U+0080..U+009F) and bytes that are not UTF-8 become
// \xNN, except \n, \t and \r, which show as such; only the first `maxChars` characters are kept,
// and a cut text ends in "… (N bytes)", N being the whole text's length. A character is one UTF-8
// sequence or one escaped byte, so the result holds at most about 4 × maxChars bytes.
std::string EscapeForMessage(std::string_view text, std::size_t maxChars = 200);
// The same in double quotes, with " and \ escaped too, so that where the value starts and ends is
// plain: "imgSword[0]", "a\x1B[2Jb", "aaaa"… (104857600 bytes).
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = 200);

}  // namespace engine
