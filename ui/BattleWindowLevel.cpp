// Level and experience of the main screen: the level bar, its label and the counting routine.
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/CoDelegator.h"
#include "framework/LocalSave.h"
#include "framework/Persist.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"

void BattleWindow::SetLevel(int32_t value) { Persist(LEVEL, m_level, value); }

void BattleWindow::SetExp(float value) { Persist(EXP, m_exp, value); }

namespace {
// No table ends the player's levels; ten thousand is beyond any play (it takes one and a half
// billion experience), and it bounds what a damaged save can make of them.
constexpr int32_t kMostLevel = 10'000;

// The experience that fills every bar from `level` up to and with the highest level.
float ExpToTheTop(int32_t level) {
    double sum = 0;
    for (int32_t l = level; l <= kMostLevel; ++l) sum += BattleWindow::NeedEXP(l);
    return static_cast<float>(sum);
}
}  // namespace

void BattleWindow::LoadLevel() {
    SetLevel(SavedInt(LEVEL, 1, 1, kMostLevel));
    // A surplus over the bar turns into levels (EXPCheck), but not past the highest level.
    SetExp(SavedFloat(EXP, 0, 0, ExpToTheTop(m_level)));
}

void BattleWindow::InitLevel() {
    EXPCheck();
    ShowLevel();
}

void BattleWindow::EXPCheck() {
    // Experience equal to the need stays as a full bar until more arrives.
    while (m_exp > NeedEXP(m_level) && m_level < kMostLevel) {
        SetExp(m_exp - NeedEXP(m_level));
        SetLevel(m_level + 1);
        FreshSlots();
    }
}

void BattleWindow::FreshSlots() {
    for (auto& [index, slot] : orderDic) slot->Fresh();
}

void BattleWindow::ShowLevel() {
    if (txtLevel) txtLevel->SetText("LV" + std::to_string(m_level));
    if (imgEXP) imgEXP->SetFillAmount(m_exp / NeedEXP(m_level));
}

void BattleWindow::AddEXP(const MsgArgs& args) {
    if (args.empty()) return;
    CoDelegator::Coroutine(CoGetEXPDelay(std::any_cast<float>(args[0])));
}

engine::Routine BattleWindow::CoGetEXPDelay(float get) {
    // The step size stays one tenth of the whole amount; what is left after a level-up carries on.
    const float addSpeed = get / 10;
    while (get > 0) {
        const float step = get < addSpeed ? get : addSpeed;
        const float need = NeedEXP(m_level);
        if (m_exp + step > need) {
            get -= need - m_exp;
            SetExp(need);
        } else {
            SetExp(m_exp + step);
            get -= step;
        }
        if (m_exp / NeedEXP(m_level) >= 1) {
            SetExp(0);
            SetLevel(m_level + 1);
            FreshSlots();
        }
        ShowLevel();
        co_await engine::WaitForSeconds{0.02f};
    }
}
