#include "scene/MeltInfo.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/Persist.h"
#include "framework/Util.h"
#include "scene/FactoryViewMgr.h"
#include "scene/MeltingInfo.h"

MeltInfo::MeltInfo(engine::GameObject* go, MeltingInfo* owner) : itemGO(go), meltingInfo(owner) {
    cost = 1;
    speed = 6;
    engine::Transform* t = go->transform();
    melt = t->Find("Level");
    spawnPos = t->Find("SpawnPos");
    txtNum = Util::GetChildControl<engine::Text3D>(t, "UI/imgBG/txtNum");
    imgProgress = Util::GetChildControl<engine::Image>(t, "UI/imgBG/imgProgress");
    upgradeArrow = t->Find("upgrade");
    produce_ = [this] { ProduceIngot(); };
    SetNum(SavedInt(MELTINGNUM, 0, 0, kSavedCountCap));
    FreshNum();
}

void MeltInfo::SetNum(int32_t value) { Persist(MELTINGNUM, m_num, value); }

void MeltInfo::Update() {
    if (!itemGO->activeInHierarchy()) return;
    if (m_num < cost) {
        curTime = 0;
        if (smokeFX) smokeFX->Stop();
        if (imgProgress) imgProgress->SetFillAmount(0);
        return;
    }
    CutDown(1, meltingInfo->GetMeltTime(), produce_);
}

void MeltInfo::CutDown(float factor, float target, const std::function<void()>& action) {
    if (smokeFX && !smokeFX->IsPlaying()) smokeFX->Play();
    curTime += engine::Time::deltaTime() * factor;
    if (imgProgress) imgProgress->SetFillAmount(target > 0 ? curTime / target : 1);
    if (curTime < target) return;
    if (target <= 0) {
        curTime = 0;
        if (action) action();
        return;
    }
    // The time beyond the period counts toward the next ingot, so one leaves every period whatever
    // the frame step; a frame longer than the period melts those due in it, while ore lasts.
    do {
        curTime -= target;
        if (action) action();
    } while (curTime >= target && m_num >= cost);
}

void MeltInfo::AddMeltNum() {
    SetNum(m_num + 1);
    FreshNum();
}

void MeltInfo::FreshNum() {
    if (txtNum) txtNum->SetText(std::to_string(m_num));
}

void MeltInfo::ProduceIngot() {
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    const int32_t floors = views.GetGetCurrentFloorCount();
    // With no floor to roll to, the ore stays in stock instead of melting into an ingot nobody takes.
    if (floors <= 0) return;
    if (index >= floors) index = 0;
    // The built floors take turns, each by its own path; a floor without one is passed over.
    engine::SplinePath* path = views.GetIngotPath(index);
    if (!path) {
        ++index;
        return;
    }

    SetNum(m_num - cost);
    FreshNum();
    engine::GameObject* ingot =
        InstantiateMgr::Instance().GetFromObjectPool("Ore", "Ingot" + std::to_string(engine::Random::Range(1, 2)));
    if (!ingot) return;
    if (spawnPos) ingot->transform()->SetPosition(spawnPos->position());
    spFollow = Util::AddMissingComponent<engine::SplineFollower>(ingot);
    spFollow->SetSpline(path);
    spFollow->SetDirection(engine::SplineDirection::Backward);
    if (path) spFollow->SetDistance(path->CalculateLength());
    spFollow->SetStartPercent(1);
    spFollow->SetFollowSpeed(speed);
    ++index;
    ingot->SetActive(true);
}

void MeltInfo::FreshLevel(int32_t level) {
    if (!melt) return;
    const int32_t shown = level / 5;
    engine::ParticleEffect* previous = smokeFX;
    // Asked before the switch: hiding the old body stops its smoke.
    const bool wasPlaying = previous && previous->IsPlaying();
    for (int32_t i = 0; i < melt->childCount(); ++i) {
        engine::Transform* body = melt->GetChild(i);
        body->gameObject()->SetActive(i == shown);
        if (i == shown) {
            engine::Transform* smoke = body->Find("Smoke");
            smokeFX = smoke ? smoke->gameObject()->GetComponent<engine::ParticleEffect>() : nullptr;
        }
    }
    if (wasPlaying && previous != smokeFX) {
        previous->Stop();
        if (smokeFX) smokeFX->Play();
    }
}
