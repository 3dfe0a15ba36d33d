#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {
class GameObject;
class Image;
class ParticleEffect;
class SplineFollower;
class Text3D;
class Transform;
}  // namespace engine

class MeltingInfo;

// The furnace's melting slot: the saved ore stock, the melt countdown and the ingot dispatch.
class MeltInfo {
public:
    static constexpr std::string_view MELTINGNUM = "MeltingNum";

    MeltInfo(engine::GameObject* go, MeltingInfo* owner);

    int32_t Num() const { return m_num; }
    // Stores the stock and writes it under "MeltingNum".
    void SetNum(int32_t value);

    // The melt step of one frame.
    void Update();
    // One frame of countdown toward `target` seconds; runs `action` each time it is reached, keeping
    // the time beyond it.
    void CutDown(float factor, float target, const std::function<void()>& action);
    void AddMeltNum();
    void FreshNum();
    // Takes one ore from the stock and sends its ingot to the next floor in turn.
    void ProduceIngot();
    // Shows the body of a furnace level and moves the smoke to it.
    void FreshLevel(int32_t level);

    engine::GameObject* itemGO = nullptr;
    MeltingInfo* meltingInfo = nullptr;
    int32_t cost = 1;
    float curTime = 0;
    float speed = 6;
    int32_t index = 0;
    engine::SplineFollower* spFollow = nullptr;
    engine::Transform* melt = nullptr;
    engine::ParticleEffect* smokeFX = nullptr;
    engine::Transform* spawnPos = nullptr;
    engine::Text3D* txtNum = nullptr;
    engine::Image* imgProgress = nullptr;
    engine::Transform* upgradeArrow = nullptr;

private:
    int32_t m_num = 0;
    std::function<void()> produce_;
};
