#pragma once
#include <cstdint>

#include "engine/Enum.h"

// Whether a scene item (a floor, an earn label) is set up and showing.
enum class ItemState : int32_t { None = 0, InUse = 1 };

FW_ENUM_NAMES(ItemState, {ItemState::None, "None"}, {ItemState::InUse, "InUse"});
