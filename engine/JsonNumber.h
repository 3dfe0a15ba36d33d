#pragma once
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

// A number of a JSON asset read as T. The text may hold any number, so one beyond T's range is
// brought to T's nearest end instead of overflowing the conversion; a value that is not a number
// throws as get<T>() does.
template <class T>
T JsonNumber(const nlohmann::json& j) {
    if (!j.is_number()) return j.get<T>();
    const double v = j.get<double>();
    if (v <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace engine
