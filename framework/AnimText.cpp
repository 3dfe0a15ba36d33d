/*
 * Counts a displayed number towards a target: SetTarget either jumps or records a starting value,
 * and Update interpolates by elapsed time and rewrites the text. A count is running while
 * curAnimTime is below animTime, so SetTarget zeroes the timer to start one and fills it to end
 * one.
 */
#include "framework/AnimText.h"

#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/JsonNumber.h"
#include "engine/Time.h"
#include "framework/ToolMgr.h"

namespace {

void Make(engine::GameObject& o, const nlohmann::json& j) {
    // Must come before the Text form, which would otherwise add a separate plain Text.
    if (!o.GetComponent<AnimText>()) o.AddComponent<AnimText>();
    // The text settings are the plain text's; they land on this AnimText.
    if (const auto* text = engine::ComponentRegistry::Find("Text")) (*text)(o, j);
    AnimText* t = o.GetComponent<AnimText>();
    if (j.contains("headStr")) t->headStr = j["headStr"].get<std::string>();
    if (j.contains("animTime")) t->animTime = engine::JsonNumber<float>(j["animTime"]);
}

}  // namespace

void AnimText::RegisterComponent() { engine::ComponentRegistry::Register("AnimText", Make); }

void AnimText::SetTarget(int32_t target) {
    // Widened because the difference of two int32_t values can overflow. With a limit of 3, going
    // from 10 to 13 jumps and from 10 to 14 counts.
    if (std::llabs(static_cast<long long>(curValue) - target) > skipNumLimit && !skipAnim) {
        targetValue = target;
        curAnimTime = 0;
        // A new target in mid-count continues from the number reached so far.
        lastValue = curValue;
        return;
    }
    targetValue = curValue = lastValue = target;
    curAnimTime = animTime;
    skipAnim = false;
    Show();
}

void AnimText::Update() {
    if (curAnimTime >= animTime) return;
    curAnimTime += engine::Time::deltaTime();
    curValue = ToolMgr::Instance().Lerp(lastValue, targetValue, animTime > 0 ? curAnimTime / animTime : 1.0f);
    // Ends exactly on the target, whatever the last step overshot or rounded.
    if (curAnimTime >= animTime) curValue = targetValue;
    Show();
}

void AnimText::Show() { SetText(headStr + std::to_string(curValue)); }
