#pragma once
#include <cstdint>
#include <string_view>

// Number reading of the en-US culture, whatever the process locale: the tables, the saved coins and
// the headless commands read numbers with it.
class NumberText {
public:
    // Integers: optional white space, sign, decimal digits; out of range fails. The whole text must
    // be the number.
    static bool TryParseInt(std::string_view text, int32_t& value);
    // Floating point: also "," group separators in the integer part, a "." fraction and an exponent;
    // no NaN or infinity words, and a value beyond the type's range fails.
    static bool TryParseFloat(std::string_view text, float& value);
    static bool TryParseDouble(std::string_view text, double& value);
};
