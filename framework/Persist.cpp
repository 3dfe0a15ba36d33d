#include "framework/Persist.h"

#include <cmath>
#include <string>

#include "engine/Format.h"
#include "engine/Log.h"

namespace {

// The value within lo to hi; `damaged` tells whether it had to be brought there.
template <class T>
T InRange(std::string_view key, T value, T fallback, T lo, T hi, bool& damaged) {
    damaged = false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            damaged = true;
            engine::Log::Warning(engine::Format("The saved \"{0}\" is {1}, not a number; {2} is used", key, value,
                                                fallback));
            return fallback;
        }
    }
    if (value >= lo && value <= hi) return value;
    damaged = true;
    const T used = value < lo ? lo : hi;
    engine::Log::Warning(
        engine::Format("The saved \"{0}\" is {1}, outside {2} to {3}; {4} is used", key, value, lo, hi, used));
    return used;
}

// The value as it was saved stays beside it, so that a damaged save can still be mended by hand.
std::string DamagedKey(std::string_view key) { return std::string(key) + ".damaged"; }

}  // namespace

int32_t SavedInt(std::string_view key, int32_t fallback, int32_t lo, int32_t hi) {
    if (!LocalSave::HasKey(key)) return fallback;
    const int32_t saved = LocalSave::GetInt(key, fallback);
    bool damaged = false;
    const int32_t used = InRange<int32_t>(key, saved, fallback, lo, hi, damaged);
    if (damaged) LocalSave::SetInt(DamagedKey(key), saved);
    return used;
}

float SavedFloat(std::string_view key, float fallback, float lo, float hi) {
    if (!LocalSave::HasKey(key)) return fallback;
    const float saved = LocalSave::GetFloat(key, fallback);
    bool damaged = false;
    const float used = InRange<float>(key, saved, fallback, lo, hi, damaged);
    // The store holds finite floats only; infinity is kept as its text.
    if (damaged && std::isfinite(saved)) LocalSave::SetFloat(DamagedKey(key), saved);
    else if (damaged) LocalSave::SetString(DamagedKey(key), engine::FormatFloat(saved));
    return used;
}

double SavedNumber(std::string_view key, double value, double fallback, double lo, double hi) {
    bool damaged = false;
    return InRange<double>(key, value, fallback, lo, hi, damaged);
}
