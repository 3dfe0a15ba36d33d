#pragma once
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/LocalSave.h"

// The setter of a saved property: stores `value` in the property's field and writes it under `key`
// at once, so the save never lags behind the game. Booleans are kept as 1 and 0, integers as
// integers, floats as floats, anything else as text.
template <class T>
void Persist(std::string_view key, T& field, std::type_identity_t<T> value) {
    field = std::move(value);
    if constexpr (std::is_same_v<T, bool>) LocalSave::SetBool(key, field);
    else if constexpr (std::is_integral_v<T>) LocalSave::SetInt(key, static_cast<int>(field));
    else if constexpr (std::is_floating_point_v<T>) LocalSave::SetFloat(key, static_cast<float>(field));
    else LocalSave::SetString(key, field);
}
