#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/LocalSave.h"

// Saved properties: one setter that writes through, and one reading rule for every saved number.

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

// The most of anything the game counts in the save (ingots, ore, minutes played, gold): a billion,
// years of play at the fastest rates, and far enough below 2^31 that adding to it never overflows.
inline constexpr int32_t kSavedCountCap = 1'000'000'000;

// The reading rule: the number saved under `key` (`fallback` when there is none), held within `lo`
// to `hi`. A value outside (a save edited by hand or damaged) is logged as a warning with its key
// and value, kept as it was under `key` + ".damaged", and the nearest bound is used; a float that
// is not a finite number reads as `fallback`. The owner writes the result back through its setter.
int32_t SavedInt(std::string_view key, int32_t fallback, int32_t lo, int32_t hi);
float SavedFloat(std::string_view key, float fallback, float lo, float hi);
// The same rule for a number the owner has read itself (coins are saved as text); the owner keeps
// the saved text aside when the result differs from `value`.
double SavedNumber(std::string_view key, double value, double fallback, double lo, double hi);

// A building level: from `lowest` to the tables' `highest`. A highest below the lowest means the
// tables do not say (a test with a partial table); then the count cap bounds it.
inline int32_t SavedLevel(std::string_view key, int32_t fallback, int32_t lowest, int32_t highest) {
    return SavedInt(key, fallback, lowest, highest < lowest ? kSavedCountCap : highest);
}
