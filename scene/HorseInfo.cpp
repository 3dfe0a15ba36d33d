/*
 * Adds up frame time until a randomly drawn pause has passed, then fires the "eat" trigger and
 * draws the next pause.
 */
#include "scene/HorseInfo.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"

HorseInfo::HorseInfo(engine::GameObject* go) : itemGO(go) {
    anim = go->GetComponent<engine::Animator>();
    waitTime = static_cast<float>(engine::Random::Range(8, 14));
}

void HorseInfo::Update() {
    curTime += engine::Time::deltaTime();
    if (curTime >= waitTime) {
        // Time beyond the pause is dropped, not carried over.
        curTime = 0;
        if (anim) anim->SetTrigger("eat");
        waitTime = static_cast<float>(engine::Random::Range(8, 14));
    }
}
