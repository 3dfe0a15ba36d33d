#include "game/TimeMgr.h"

#include <string>

#include "engine/Time.h"
#include "framework/LocalSave.h"
#include "framework/Persist.h"
#include "ui/BattleWindow.h"

namespace {
constexpr float kMinute = 60.0f;
}

void TimeMgr::SetComTime(int32_t value) { Persist(COMBINETIME, m_comTime, value); }

void TimeMgr::SetIdleTime(int32_t value) { Persist(IDLETIME, m_idleTime, value); }

void TimeMgr::Init() {
    SetComTime(SavedInt(COMBINETIME, 0, 0, kSavedCountCap));
    SetIdleTime(SavedInt(IDLETIME, 0, 0, kSavedCountCap));
}

void TimeMgr::Update() {
    // Reading the main screen must not create it: before it exists the strip counts as lowered.
    BattleWindow* battle = BattleWindow::Created();
    if (battle && battle->isUP) CombineTimeCal();
    else IdleTimeCal();
}

void TimeMgr::CombineTimeCal() {
    combineCountTime += engine::Time::deltaTime();
    if (combineCountTime > kMinute) {
        // One minute per frame at most: a long pause completes the rest on the following frames.
        combineCountTime -= kMinute;
        SetComTime(m_comTime + 1);
        timeDic.clear();
        timeDic.emplace_back(std::string(COMBINETIME), m_comTime);
        engine::Analytics::CustomEvent("TimeCount", timeDic);
    }
}

void TimeMgr::IdleTimeCal() {
    idleCountTime += engine::Time::deltaTime();
    if (idleCountTime > kMinute) {
        idleCountTime -= kMinute;
        SetIdleTime(m_idleTime + 1);
        timeDic.clear();
        timeDic.emplace_back(std::string(IDLETIME), m_idleTime);
        engine::Analytics::CustomEvent("TimeCount", timeDic);
    }
}
