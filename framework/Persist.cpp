#include "framework/Persist.h"

#include <cmath>

#include "engine/Format.h"
#include "engine/Log.h"

namespace {

template <class T>
T InRange(std::string_view key, T value, T fallback, T lo, T hi) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            engine::Log::Warning(engine::Format("The saved \"{0}\" is {1}, not a number; {2} is used", key, value,
                                                fallback));
            return fallback;
        }
    }
    if (value >= lo && value <= hi) return value;
    const T used = value < lo ? lo : hi;
    engine::Log::Warning(
        engine::Format("The saved \"{0}\" is {1}, outside {2} to {3}; {4} is used", key, value, lo, hi, used));
    return used;
}

}  // namespace

int32_t SavedInt(std::string_view key, int32_t fallback, int32_t lo, int32_t hi) {
    if (!LocalSave::HasKey(key)) return fallback;
    return InRange<int32_t>(key, LocalSave::GetInt(key, fallback), fallback, lo, hi);
}

float SavedFloat(std::string_view key, float fallback, float lo, float hi) {
    if (!LocalSave::HasKey(key)) return fallback;
    return InRange<float>(key, LocalSave::GetFloat(key, fallback), fallback, lo, hi);
}

double SavedNumber(std::string_view key, double value, double fallback, double lo, double hi) {
    return InRange<double>(key, value, fallback, lo, hi);
}
