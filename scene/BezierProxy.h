#pragma once
#include <functional>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Transform;
}

// One arc flight: an item hops from where it stands to a target over a raised arc.
class BezierProxy {
public:
    void SetFollow(engine::Transform* item, engine::Vec3 target, float height, float time, std::function<void()> action);
    // Fills `path` with the sampled arc (10 points for the three track points).
    void GetPath();
    void OnUpdate();

    bool inUse = false;
    float curTime = 0;
    engine::Transform* item = nullptr;
    engine::Vec3 target;
    float height = 0;
    float flyTime = 0;
    std::function<void()> action;
    std::vector<engine::Vec3> path;  // reused between flights
    engine::Vec3 firstPos;
};
