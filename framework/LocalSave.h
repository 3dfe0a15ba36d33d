#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Enum.h"

// Typed access to the preference store. Booleans are kept as 1 and 0.
class LocalSave {
public:
    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    // Keyed by an enumeration value's name: GetInt(BuildType::Carriage, 1) reads "Carriage".
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    static int GetInt(E obj, int defaultValue) {
        return GetInt(engine::EnumName(obj), defaultValue);
    }
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    static void SetInt(E obj, int value) {
        SetInt(engine::EnumName(obj), value);
    }
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    // True only when the integer under the key is exactly 1.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);
    static bool HasKey(std::string_view key);
    static void DeleteAll();
};
