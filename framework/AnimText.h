#pragma once
#include <cstdint>
#include <string>

#include "engine/ui/Text.h"

// A number text that counts to a new target over a short time. The first target, and changes of
// at most skipNumLimit, show at once.
//   {"type":"AnimText", "headStr":"x", "animTime":0.5, ...the Text settings}
class AnimText : public engine::Text {
public:
    std::string headStr;
    float animTime = 0.5f;
    float curAnimTime = 0;
    int32_t targetValue = 0;
    int32_t curValue = 0;
    int32_t lastValue = 0;
    bool skipAnim = true;
    int32_t skipNumLimit = 3;

    void SetHeadStr(std::string head) { headStr = std::move(head); }
    void SetAnimTime(float time) { animTime = time; }
    void SetTarget(int32_t target);

    void Update() override;
    // A hidden counter jumps straight to its next target.
    void OnDisable() override { skipAnim = true; }

    static void RegisterComponent();

protected:
    bool Steps() const override { return true; }  // it counts on in its Update

private:
    void Show();
};
