#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "framework/Singleton.h"

// The game's number formatting: every coin amount and price on screen goes through ACNum, which
// shortens big numbers with the unit suffixes of the units table.
class ToolMgr : public Singleton<ToolMgr> {
public:
    // Short number text: below 10^unitCount as "#0" (or "#0.0" with getFloat), above it divided by
    // 1000 until it fits, with up to two decimals, trailing zeros trimmed, and the unit suffix.
    // An amount that is not finite shows as "Infinity", "-Infinity" or "NaN" (never from a save:
    // the coins are read within range).
    std::string ACNum(double num, bool getFloat, int unitCount) const;
    // As ACNum, rounded to a whole number (the floating earn labels).
    std::string ACNumToRound(double num, int unitCount) const;
    // The suffix for `Units` divisions by 1000; "" for none or when the table has no such row.
    std::string GetUnit(int Units) const;
    // Only the suffix of `num` (divisions while the value stays above 1000); "" when not finite.
    std::string GetNumToUnit(double num) const;
    // "#RGB", "#RRGGBB", "#RGBA" or "#RRGGBBAA"; anything else logs "Hex … To Color Failed!" and
    // gives opaque white.
    engine::Color HexToColor(std::string_view hex) const;
    // a at t <= 0, b at t >= 1, else a + (b - a) * t truncated toward zero.
    int32_t Lerp(int32_t a, int32_t b, float t) const;
    int64_t Lerp(int64_t a, int64_t b, float t) const;

private:
    friend class Singleton<ToolMgr>;
    ToolMgr() = default;
};
