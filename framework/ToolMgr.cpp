#include "framework/ToolMgr.h"

#include <algorithm>
#include <cmath>

#include "data/RefUnits.h"
#include "engine/Format.h"
#include "engine/Log.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#0.00" style text with the trailing zeros and a bare decimal point removed; the first
// character always stays.
std::string TrimZeros(std::string text) {
    while (text.size() > 1) {
        char c = text.back();
        if (c == '0') {
            text.pop_back();
            continue;
        }
        if (c < '0' || c > '9') text.pop_back();
        break;
    }
    return text;
}

// Divisions by 1000 that bring the largest double (about 1.8E+308) below 1000; the unit loops stop
// there, so an amount that is not finite cannot keep them going.
constexpr int kMostDivisions = 103;

}  // namespace

std::string ToolMgr::ACNum(double num, bool getFloat, int unitCount) const {
    const double limit = std::pow(10.0, unitCount);
    if (num < limit || !std::isfinite(num)) return engine::FormatFixed(num, getFloat ? 1 : 0);
    int count = 0;
    do {
        num /= 1000;
        ++count;
    } while (num >= limit && count < kMostDivisions);
    int decimals = 2;
    if (num >= 100) {
        double whole = std::trunc(num);
        int firstDecimal = static_cast<int>((num - whole) * 10);
        decimals = firstDecimal > 0 ? 1 : 0;
    }
    std::string text = engine::FormatFixed(num, decimals);
    if (decimals > 0) text = TrimZeros(text);
    return text + GetUnit(count);
}

std::string ToolMgr::ACNumToRound(double num, int unitCount) const {
    const double limit = std::pow(10.0, unitCount);
    if (!std::isfinite(num)) return engine::FormatFixed(num, 0);
    int count = 0;
    while (num >= limit && count < kMostDivisions) {
        num /= 1000;
        ++count;
    }
    return engine::FormatFixed(num, 0) + GetUnit(count);
}

std::string ToolMgr::GetUnit(int Units) const {
    if (Units < 1) return "";
    if (static_cast<std::size_t>(Units) >= RefUnits::cacheMap.size()) return "";
    const RefUnits* row = RefUnits::GetRef(Units - 1);
    return row ? row->Part : std::string();
}

std::string ToolMgr::GetNumToUnit(double num) const {
    if (num <= 1000 || !std::isfinite(num)) return "";
    int count = 0;
    while (num > 1000 && count < kMostDivisions) {
        num /= 1000;
        ++count;
    }
    return GetUnit(count);
}

engine::Color ToolMgr::HexToColor(std::string_view hex) const {
    std::string_view s = hex;
    bool ok = !s.empty() && s.front() == '#';
    if (ok) s.remove_prefix(1);
    ok = ok && (s.size() == 3 || s.size() == 4 || s.size() == 6 || s.size() == 8);
    for (char c : s) ok = ok && HexDigit(c) >= 0;
    if (!ok) {
        engine::Log::Error("Hex " + std::string(hex) + " To Color Failed!");
        return engine::Color::White();
    }
    float channel[4] = {1, 1, 1, 1};
    const bool shortForm = s.size() <= 4;
    const std::size_t n = shortForm ? s.size() : s.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        int v = shortForm ? HexDigit(s[i]) * 17 : HexDigit(s[2 * i]) * 16 + HexDigit(s[2 * i + 1]);
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

int32_t ToolMgr::Lerp(int32_t a, int32_t b, float t) const {
    // The 64-bit result lies between a and b, so it fits.
    return static_cast<int32_t>(Lerp(static_cast<int64_t>(a), static_cast<int64_t>(b), t));
}

// The whole sum is truncated, so a count going down (10 to 0 at 0.55 gives 4) steps like one going
// up. The step is taken in single precision as t is; it is added to `a` in whole numbers so that
// large amounts stay exact.
int64_t ToolMgr::Lerp(int64_t a, int64_t b, float t) const {
    if (t <= 0) return a;
    if (t >= 1) return b;
    const float step = static_cast<float>(b - a) * t;
    const double whole = std::trunc(static_cast<double>(step));
    // a + whole step stays exact; the fraction only decides the truncation toward zero.
    const double fraction = static_cast<double>(step) - whole;
    int64_t value = a + static_cast<int64_t>(whole);
    if (fraction > 0 && value < 0) value += 1;
    if (fraction < 0 && value > 0) value -= 1;
    // A difference beyond 2^24 rounds in single precision; never step past b.
    return std::clamp(value, std::min(a, b), std::max(a, b));
}
