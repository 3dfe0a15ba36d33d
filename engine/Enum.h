#pragma once
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Name table of an enumeration. Specialise with FW_ENUM_NAMES next to the enumeration.
template <class E>
struct EnumNames;

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value's name; for a value outside the table, its number as text.
template <class E>
std::string EnumName(E value) {
    for (const auto& [v, name] : EnumNames<E>::entries)
        if (v == value) return std::string(name);
    return std::to_string(static_cast<long long>(value));
}

template <class E>
constexpr std::string_view EnumTypeName() {
    return EnumNames<E>::typeName;
}

// The value with that name, ignoring letter case.
template <class E>
std::optional<E> EnumParse(std::string_view name) {
    for (const auto& [v, n] : EnumNames<E>::entries)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

template <class E>
constexpr std::size_t EnumCount() {
    return EnumNames<E>::entries.size();
}

template <class E>
constexpr bool EnumDefined(E value) {
    for (const auto& entry : EnumNames<E>::entries)
        if (entry.first == value) return true;
    return false;
}

}  // namespace engine

// FW_ENUM_NAMES(BuildType, {BuildType::Sword, "Sword"}, ...) at global scope after the enum.
#define FW_ENUM_NAMES(E, ...)                                                              \
    template <>                                                                            \
    struct engine::EnumNames<E> {                                                          \
        static constexpr std::string_view typeName = #E;                                   \
        static constexpr auto entries = std::to_array<std::pair<E, std::string_view>>({__VA_ARGS__}); \
    }
