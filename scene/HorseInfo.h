#pragma once

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// An idle horse beside the depot: eats now and then.
class HorseInfo {
public:
    explicit HorseInfo(engine::GameObject* go);
    // Counts toward the next "eat" and draws a new pause after it.
    void Update();

    engine::GameObject* itemGO = nullptr;
    engine::Animator* anim = nullptr;
    float curTime = 0;
    float waitTime = 0;
};
