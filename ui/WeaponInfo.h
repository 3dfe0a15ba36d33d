#pragma once
#include "data/GameTypes.h"
#include "engine/GameObject.h"

// One weapon on the merge board: its board item, the kind and the board level (0 to 4).
class WeaponInfo {
public:
    WeaponInfo(engine::GameObject* itemGO, FloorType floorType, int level)
        : itemGO(itemGO), trans(itemGO ? itemGO->transform() : nullptr), floorType(floorType), level(level) {}

    engine::GameObject* itemGO;
    engine::Transform* trans;
    FloorType floorType;
    int level;
};
