#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "framework/Singleton.h"
#include "scene/BezierProxy.h"

// Runs the arc flights; records are reused, never destroyed.
class BezierMgr : public Singleton<BezierMgr> {
public:
    void AddFollow(engine::Transform* item, engine::Vec3 target, float height, float time, std::function<void()> action);
    // Once per frame from the main loop: every running flight advances once, in start order.
    void Update();

    std::vector<std::unique_ptr<BezierProxy>> ListUse;
    std::vector<std::unique_ptr<BezierProxy>> ListUnUse;

private:
    friend class Singleton<BezierMgr>;
    BezierMgr();
};
