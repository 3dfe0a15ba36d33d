#include "scene/FloorView.h"

#include <algorithm>

#include "data/RefFloorLevel.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/Persist.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryInfo.h"
#include "model/FloorInfo.h"
#include "scene/FxEarnProxy.h"
#include "scene/MoveProxy.h"
#include "scene/UpgradeArrow.h"

namespace {
const char* BeltName(FloorType type) {
    if (type == FloorType::Sword) return "Belt1";
    if (type == FloorType::Ring) return "Belt5";
    return "Belt";
}

// The most coins a weapons box can honestly hold. Nothing limits how many weapons wait in a box, so
// the bound is a day of the best floor's output with no carriage coming by: one weapon per
// production time of the fastest level, each paying the highest gain.
int32_t MostCoinsInABox() {
    float fastest = 0;
    int64_t gain = 0;
    for (const auto& [level, row] : RefFloorLevel::cacheMap) {
        if (row->NeedSpeed > 0 && (fastest == 0 || row->NeedSpeed < fastest)) fastest = row->NeedSpeed;
        gain = std::max<int64_t>(gain, row->GetCoin);
    }
    if (fastest <= 0) return 0;
    const double day = 24.0 * 60 * 60 / static_cast<double>(fastest) * static_cast<double>(gain);
    return static_cast<int32_t>(std::min(day, static_cast<double>(kSavedCountCap)));
}
}  // namespace

FloorView::FloorView(engine::GameObject* floorObject, FloorType type) {
    itemGO = floorObject;
    Trans = floorObject->transform();
    m_floorType = type;

    earnPos = Trans->Find("EarnPos");
    if (engine::Transform* belt = Trans->Find(BeltName(type))) {
        beltAnim = belt->gameObject()->GetComponent<engine::Animator>();
        belt->gameObject()->SetActive(true);
    }
    spawnPos = Trans->Find("SpawnPos");
    endPos = Trans->Find("EndPos");
    boxAnim = Util::GetChildControl<engine::Animator>(Trans, "House/Weapons box");
    txtNum = Util::GetChildControl<engine::Text3D>(Trans, "House/UI/imgBG/txtNum");
    imgProgress = Util::GetChildControl<engine::Image>(Trans, "House/UI/imgBG/imgProgress");
    // Looked up once: the bar is set every frame.
    if (imgProgress) progressBar_ = imgProgress->gameObject()->GetComponent<engine::MeshRenderer>();

    triggerProxy = Util::AddMissingComponent<engine::TriggerProxy>(itemGO);
    triggerProxy->onTriggerEnter = [this](engine::Collider& self, engine::Collider& other) { OnIngotEnter(self, other); };

    if (engine::GameObject* fx = InstantiateMgr::Instance().GetFromObjectPool("Particle", "DisappearFX")) {
        disFX = fx->GetComponent<engine::ParticleEffect>();
        fx->transform()->SetLocalEulerAngles({-90, 0, 0});
        fx->SetActive(true);
    }

    // Written back, so the key exists from the floor's first run on.
    SetGetnum(SavedInt(GetNumKey(), 0, 0, kSavedCountCap));
    ShowGetNum();

    upgradeArrow = Trans->Find("House/upgrade");
    house = Trans->Find("House/House");
    txtCoin = Util::GetChildControl<engine::Text3D>(Trans, "House/Weapons box/capacity-5/imgBG/txtProgress");
    weapons = Trans->Find("House/Weapons box/Weapon");
    if (weapons)
        for (engine::Transform* w : weapons->children()) weaponList.push_back(w);

    // Coins still in the box when the last run ended are the player's.
    m_curCoin = SavedInt(TakeCoinKey(), 0, 0, MostCoinsInABox());
    if (m_curCoin > 0) {
        CurrencyMgr::Instance().PayLeftover(m_curCoin);
        SetCurCoin(0);
    }
    FreshBoxUI();
}

const std::string& FloorView::GetNumKey() const {
    // Written on every ingot; the floor object keeps its name, so the key is built once.
    if (getNumKey_.empty()) getNumKey_ = itemGO->name() + "_" + engine::EnumName(m_floorType) + "_" + std::string(GETNUM);
    return getNumKey_;
}

std::string FloorView::TakeCoinKey() const { return std::string(TAKECOIN) + engine::EnumName(m_floorType); }

int32_t FloorView::Tier() const { return MoveProxy::Tier(level); }

std::string FloorView::WeaponTemplateName() const {
    return engine::EnumName(m_floorType) + "-LV" + std::to_string(Tier() + 1);
}

void FloorView::SetGetnum(int32_t value) { Persist(GetNumKey(), m_getNum, value); }

void FloorView::SetCurCoin(int32_t value) { Persist(TakeCoinKey(), m_curCoin, value); }

void FloorView::SetData(FloorInfo* info, float offset) {
    m_floorInfo = info;
    // The floor number is negated as an integer, so the first floor stands at +0, not -0.
    const float x = static_cast<float>(-info->GetFloorIndex()) * offset;
    Trans->SetLocalPosition({x, 0, 0});
    m_state = ItemState::InUse;
    FreshView();
    itemGO->SetTag(engine::EnumName(m_floorType));
    itemGO->SetActive(true);
}

void FloorView::Update() {
    if (!itemGO->activeInHierarchy()) return;
    if (m_getNum < cost) {
        curTime = 0;
        if (smokeFX) smokeFX->Stop();
        SetProgress(0);
        return;
    }
    CutDown(1.0f, m_floorInfo ? m_floorInfo->needTime : 0.0f, [this] { CreateProduct(); });
}

void FloorView::CutDown(float speed, float targetTime, const std::function<void()>& action) {
    if (smokeFX && !smokeFX->IsPlaying()) smokeFX->Play();
    curTime += engine::Time::deltaTime() * speed;
    SetProgress(targetTime > 0 ? curTime / targetTime : 1.0f);
    if (curTime < targetTime) return;
    if (targetTime <= 0) {
        curTime = 0;
        if (action) action();
        return;
    }
    // The time beyond the target counts toward the next weapon, so one is made every targetTime
    // seconds whatever the frame step; a frame longer than that makes those due in it, while
    // ingots last.
    do {
        curTime -= targetTime;
        if (action) action();
    } while (curTime >= targetTime && m_getNum >= cost);
}

void FloorView::OnIngotEnter(engine::Collider&, engine::Collider& other) {
    engine::GameObject* ingot = other.gameObject();
    if (!ingot->CompareTag("Ore")) return;
    SetGetnum(m_getNum + 1);
    ShowGetNum();
    InstantiateMgr::Instance().RecoveryObject(ingot);
}

void FloorView::CreateProduct() {
    SetGetnum(m_getNum - cost);
    ShowGetNum();
    engine::GameObject* w = InstantiateMgr::Instance().GetFromObjectPool("Weapon", WeaponTemplateName());
    if (!w) return;  // the asset loader has logged the missing template
    engine::Transform* t = w->transform();
    t->SetPosition(spawnPos ? spawnPos->position() : Trans->position());
    t->SetLocalEulerAngles(rotate);
    t->SetLocalScale({1, 1, 1});
    w->SetActive(true);

    MoveProxy* mover = Util::AddMissingComponent<MoveProxy>(w);
    mover->SetEnabled(true);
    mover->MoveInit(MoveDir::Down, endPos ? endPos->position() : t->position(), [this] { FinishCheck(); }, false,
                    2.0f);
    mover->floorType = m_floorType;
    mover->level = level;
    mover->isMoveUp = false;
    mover->disFX = disFX;
}

void FloorView::FinishCheck() {
    if (boxAnim) boxAnim->Play("BoxGet");
    // The gain of the level the floor has when the weapon arrives.
    gainList.push_back(static_cast<int32_t>(m_floorInfo ? m_floorInfo->gain : 0.0));
    FreshBoxUI();
}

void FloorView::OnCoinChange() {
    if (m_floorInfo) RefreshUpgradeArrow(upgradeArrow, m_floorInfo->factoryInfo, static_cast<BuildType>(m_floorType), level);
}

void FloorView::FreshView() {
    if (!m_floorInfo) return;
    level = m_floorInfo->level();
    FreshLevel();
    OnCoinChange();  // at the highest level this hides the arrow
    if (weapon) weapon->gameObject()->SetActive(false);
    weapon = Trans->Find("House/ShopSign/" + engine::EnumName(m_floorType) + "-LV" + std::to_string(Tier()));
    if (weapon) weapon->gameObject()->SetActive(true);
}

void FloorView::FreshLevel() {
    if (!house) return;
    // Read before the old model goes inactive, which stops its smoke.
    const bool wasSmoking = smokeFX && smokeFX->IsPlaying();
    engine::ParticleEffect* old = smokeFX;
    const int tier = Tier();
    for (int i = 0; i < house->childCount(); ++i) {
        engine::Transform* model = house->GetChild(i);
        model->gameObject()->SetActive(i == tier);
        if (i != tier) continue;
        smokeFX = Util::GetChildControl<engine::ParticleEffect>(model, "Smoke");
        if (wasSmoking) {
            old->Stop();
            if (smokeFX) smokeFX->Play();
        }
    }
}

void FloorView::OpenBelt() {
    if (beltAnim) beltAnim->Play("BeltOpen");
}

void FloorView::FreshBoxUI() {
    // The box's total is saved once, not once per weapon in it: each save is a database write.
    int32_t total = 0;
    for (int32_t gain : gainList) total += gain;
    SetCurCoin(total);
    if (txtCoin) txtCoin->SetText(ToolMgr::Instance().ACNum(m_curCoin, false, 3));
    FreshBox();
}

void FloorView::FreshBox() {
    for (std::size_t i = 0; i < weaponList.size(); ++i) weaponList[i]->gameObject()->SetActive(i < gainList.size());
}

void FloorView::ShowEarn(int32_t gain) {
    FxEarnProxy::Show(earnProxyList, earnPos ? earnPos->position() : Trans->position(), gain);
}

void FloorView::HideEarn(FxEarnProxy* proxy) { FxEarnProxy::Forget(earnProxyList, proxy); }

void FloorView::SetProgress(float fill) {
    if (!imgProgress) return;
    imgProgress->SetFillAmount(fill);
    // The bar out in the scene is a block growing from its left end with the fill.
    if (engine::MeshRenderer* bar = progressBar_) {
        const float shown = imgProgress->fillAmount();
        bar->SetVisible(shown > 0);
        engine::Transform* t = imgProgress->transform();
        const engine::Vec3 s = t->localScale();
        if (shown > 0) t->SetLocalScale({shown, s.y, s.z});
    }
}

void FloorView::ShowGetNum() {
    if (txtNum) txtNum->SetText(std::to_string(m_getNum));
}
