/*
 * Takes ore into the furnace and times its melting. MeltStart starts the smoke for an arriving
 * ore, and Fresh adds the ore to the stock of the MeltInfo slot; each Update runs the slot's melt
 * step and then counts out the smoke. The current level selects the melt period through
 * refMeltDic, which the constructor fills from RefMelt. The slot is optional: without it the
 * furnace still hands out positions, while its stock, smoke and arrow calls do nothing.
 */
#include "scene/MeltingInfo.h"

#include <string>

#include "data/RefFloorLevel.h"
#include "data/RefMelt.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/anim/ParticleEffect.h"
#include "framework/Persist.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/UpgradeArrow.h"

MeltingInfo::MeltingInfo(engine::GameObject* go, FactoryView* view)
    : itemGO(go), trans(go->transform()), factoryView(view) {
    melt = trans->Find("Melt");
    SetLevel(SavedLevel(MELTINGLEVEL, 1, 1,
                        FactoryMgr::Instance().GetBuildMaxLevel(BuildType::Meltingfurnace)));
    inPos = trans->Find("InPos");
    endPos = trans->Find("EndPos");
    if (inPos)
        for (engine::Transform* point : inPos->children()) inPosList.push_back(point->position());
    if (melt && melt->childCount() > 0) {
        meltInfo = std::make_unique<MeltInfo>(melt->GetChild(0)->gameObject(), this);
        meltInfo->FreshLevel(m_Level);
    } else {
        engine::Log::Error("MeltingInfo " + trans->Path() + ": the furnace has no melting slot under \"Melt\"");
    }
    if (!inPos || inPosList.empty() || !endPos)
        engine::Log::Error("MeltingInfo " + trans->Path() + ": the furnace needs InPos points and EndPos");
    refMeltDic.Clear();
    for (const auto& [lvl, row] : RefMelt::cacheMap) refMeltDic[lvl] = row->waitTime;
    OnCoinChange();
}

void MeltingInfo::SetLevel(int32_t value) { Persist(MELTINGLEVEL, m_Level, value); }

void MeltingInfo::Update(float /*speedFactor*/) {
    if (meltInfo) meltInfo->Update();
    if (isIngot) {
        lastTime += engine::Time::deltaTime();
        // MeltStart puts lastTime back to 0, so the smoke outlasts the latest ore by waitTime:
        // with 2 seconds, ores at 0 and 1.5 keep it going until just past 3.5.
        if (lastTime > waitTime) {
            isIngot = false;
            lastTime = 0;
            if (meltInfo && meltInfo->smokeFX) meltInfo->smokeFX->Stop();
        }
    }
}

void MeltingInfo::Fresh() {
    if (meltInfo) meltInfo->AddMeltNum();
}

void MeltingInfo::MeltStart() {
    isIngot = true;
    lastTime = 0;
    if (meltInfo && meltInfo->smokeFX) meltInfo->smokeFX->Play();
}

// Hands out the points in rotation: with three of them the indexes run 0, 1, 2, 0, and the wrap
// happens at the start of the next call. The positions were copied in the constructor, so a point
// moved later is not followed.
engine::Vec3 MeltingInfo::GetInPos() {
    if (inPosList.empty()) return GetEndPos();
    if (inIndex >= static_cast<int32_t>(inPosList.size())) inIndex = 0;
    return inPosList[static_cast<std::size_t>(inIndex++)];
}

engine::Vec3 MeltingInfo::GetEndPos() const { return endPos ? endPos->position() : trans->position(); }

float MeltingInfo::GetMeltTime() const {
    if (const float* period = refMeltDic.Find(m_Level)) return *period;
    // A repeated request for the same missing level is logged once; mutable lets this const method
    // remember it.
    if (reportedLevel_ != m_Level) {
        reportedLevel_ = m_Level;
        engine::Log::Error("MeltingInfo: the melt table has no row for level " + std::to_string(m_Level));
    }
    // A period of zero would melt the whole stock in one go; hold the stock instead.
    return 1e9f;
}

void MeltingInfo::Upgrade() {
    SetLevel(m_Level + 1);
    Fresh();
    if (meltInfo) meltInfo->FreshLevel(m_Level);
}

void MeltingInfo::OnCoinChange() {
    if (meltInfo)
        RefreshUpgradeArrow(meltInfo->upgradeArrow, FactoryMgr::Instance().GetCurrentFactoryInfo(),
                            BuildType::Meltingfurnace, m_Level);
}
