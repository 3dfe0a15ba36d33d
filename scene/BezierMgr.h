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

    // Records move between the lists as plain pointers (a move is a memmove): records_ owns them.
    std::vector<BezierProxy*> ListUse;
    std::vector<BezierProxy*> ListUnUse;

private:
    std::vector<std::unique_ptr<BezierProxy>> records_;
    friend class Singleton<BezierMgr>;
    BezierMgr();
};
