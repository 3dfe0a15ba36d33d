/*
 * Runs the carriage as a cycle driven by Update, trigger hits and three coroutines. The follower
 * moves backward along the spline from percent 1 to 0, and OnTrigger halts it at floors, where
 * COMoveDelay loads weapons. At percent 0 COStartMoveDelay puts it back at percent 1 and swaps
 * weapon piles for coin piles; touching the depot with coins on board starts CoStartSpawnCoin,
 * which counts the cargo off and pays. cur_Num is the number of weapons on board and m_curCoin
 * their value, so loading raises both. InitDic must fill refHorseDic before OnGameStart, or the
 * capacity reads as 0.
 */
#include "scene/HorseMgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/RefBuild.h"
#include "data/RefFloorLevel.h"
#include "data/RefHorse.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/CoDelegator.h"
#include "framework/InstantiateMgr.h"
#include "framework/Persist.h"
#include "framework/Util.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/BezierMgr.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FxEarnProxy.h"
#include "scene/TunedFrame.h"
#include "scene/UpgradeArrow.h"

namespace {
// Accepts null, so callers can pass a part that was not found.
void SetActive(engine::Transform* t, bool value) {
    if (t) t->gameObject()->SetActive(value);
}

// The most coins a carriage can have on board: a full load at the highest level, every weapon paying
// what a floor of the highest level earns.
int32_t MostCoinsOnBoard() {
    // The product is formed and capped in 64 bits, and only then narrowed to int32_t.
    int64_t load = 0, gain = 0;
    for (const auto& [level, row] : RefHorse::cacheMap) load = std::max<int64_t>(load, row->takeNum);
    for (const auto& [level, row] : RefFloorLevel::cacheMap) gain = std::max<int64_t>(gain, row->GetCoin);
    return static_cast<int32_t>(std::min<int64_t>(load * gain, kSavedCountCap));
}
}  // namespace

HorseMgr::HorseMgr() {
    speed = 2.5f;
    spawnDelayTime = 8;
}

HorseMgr::~HorseMgr() = default;

void HorseMgr::GetCarriage(engine::Transform* depot) {
    carriage = depot;
    if (!depot) return;
    upgrade = depot->Find("upgrade");
    movePos = depot->Find("MovePos");
    earnPos = depot->Find("EarnPos");
}

void HorseMgr::InitMsg() {
    Send::RegisterMsg(SendType::OnGameStart, BroadcastCallBack(this, &HorseMgr::OnGameStart));
    Send::RegisterMsg(SendType::CoinChange, BroadcastCallBack(this, &HorseMgr::OnCoinChange));
}

void HorseMgr::ClearMsg() {
    Send::UnregisterMsg(SendType::OnGameStart, BroadcastCallBack(this, &HorseMgr::OnGameStart));
    Send::UnregisterMsg(SendType::CoinChange, BroadcastCallBack(this, &HorseMgr::OnCoinChange));
}

void HorseMgr::InitDic() {
    refHorseDic.Clear();
    // These are bare pointers to rows that RefHorse::cacheMap owns, so they hold only as long as
    // that table keeps its rows.
    for (const auto& [lvl, row] : RefHorse::cacheMap) refHorseDic[lvl] = row.get();
}

void HorseMgr::SetLevel(int32_t value) { Persist(CARRIAGE, m_level, value); }

void HorseMgr::SetCurCoin(int32_t value) { Persist(HORSETAKECOIN, m_curCoin, value); }

// Returns null for a level without a row, which the two getters below turn into 0. reportedLevel_
// holds the level last logged, so repeated calls at one level log the error once.
const RefHorse* HorseMgr::Row() const {
    if (const RefHorse* const* row = refHorseDic.Find(m_level); row && *row) return *row;
    if (reportedLevel_ != m_level) {
        reportedLevel_ = m_level;
        engine::Log::Error("HorseMgr: the carriage table has no row for level " + std::to_string(m_level));
    }
    return nullptr;
}

void HorseMgr::OnGameStart(const MsgArgs& /*args*/) {
    cur_Num = 0;
    // The cargo of the last run is paid once; more than a full carriage holds is not paid.
    SetCurCoin(SavedInt(HORSETAKECOIN, 0, 0, MostCoinsOnBoard()));
    if (m_curCoin > 0) {
        CurrencyMgr::Instance().PayLeftover(m_curCoin);
        SetCurCoin(0);
    }

    horseList.clear();
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* obj = InstantiateMgr::Instance().GetFromObjectPool("Horse", "Horse");
        if (!obj) {
            engine::Log::Error("HorseMgr: the pool has no \"Horse\"/\"Horse\" object for horse " + std::to_string(i) +
                               " of 3; the carriage is not set up");
            return;
        }
        obj->transform()->SetPosition(spawnPos[i]);
        obj->transform()->SetLocalEulerAngles(SpawnRotation[i]);
        if (i < 2) horseList.emplace_back(obj);
        obj->SetActive(true);
        // Overwritten on each pass, so it ends as the third object, the carriage. The first two
        // are the idle horses kept in horseList.
        horse = obj->transform();
    }

    // Set before the arrow, the capacity and the box count further down, which all depend on the
    // level.
    SetLevel(SavedLevel(CARRIAGE, 1, 1,
                        FactoryMgr::Instance().GetBuildMaxLevel(BuildType::Carriage)));

    anim = horse->gameObject()->GetComponent<engine::Animator>();
    UI = horse->Find("capacity-1");
    SetActive(UI, true);
    imgProgress = Util::GetChildControl<engine::Image>(UI, "imgBG/imgProgressBG/imgProgress");
    txtProgress = Util::GetChildControl<engine::Text3D>(UI, "imgBG/txtProgress");

    triggerProxy = Util::AddMissingComponent<engine::TriggerProxy>(horse->gameObject());
    triggerProxy->onTriggerEnter = [this](engine::Collider&, engine::Collider& other) { OnTrigger(other); };

    spFollow = Util::AddMissingComponent<engine::SplineFollower>(horse->gameObject());
    engine::Transform* line = FactoryViewMgr::Instance().GetHorseLine();
    spFollow->SetSpline(line ? line->gameObject()->GetComponent<engine::SplinePath>() : nullptr);
    if (!spFollow->spline()) engine::Log::Error("HorseMgr: the factory has no carriage route \"HorseLine\"");
    // Backward from percent 1 makes the percentage fall along the tour; Update takes 0 as the
    // route's end.
    spFollow->SetDirection(engine::SplineDirection::Backward);
    spFollow->SetStartPercent(1);
    spFollow->SetFollowSpeed(speed);

    weapon1 = horse->Find("box/Weapon1/Weapon");
    weapon2 = horse->Find("box/Weapon2/Weapon");
    weapon3 = horse->Find("box/Weapon3/Weapon");
    coin1 = horse->Find("box/Weapon1/Coin");
    coin2 = horse->Find("box/Weapon2/Coin");
    coin3 = horse->Find("box/Weapon3/Coin");
    box = horse->Find("BoxPos");

    OnCoinChange(Send::EmptyArgs());
    // Needs weapon1 to weapon3 from the lookups above.
    DicInit();
    maxNum = GetHorseCarryNum();
    FreshUI();
    FreshBoxNum();
    if (UI && box) {
        // Measured in world space before the display is detached. Update adds it to the box
        // position each frame, since no parent moves the display any more.
        uiOffset = UI->position() - box->position();
        // The display follows the carriage without turning with it.
        UI->SetParent(nullptr);
        UI->SetLocalEulerAngles({0, 0, 0});
    }
}

void HorseMgr::Update() {
    for (HorseInfo& idle : horseList) idle.Update();
    if (spFollow) {
        if (anim) anim->SetBool("isRunning", spFollow->followSpeed() > 0);
        FaceRoute();
        // The handle stays nonzero until COStartMoveDelay finishes, so several frames spent at
        // percent 0 start only one coroutine.
        if (spFollow->percent() == 0.0 && coStartMoveDelay == 0)
            coStartMoveDelay = CoDelegator::Coroutine(COStartMoveDelay());
    }
    if (UI && box) UI->SetPosition(box->position() + uiOffset);
}

void HorseMgr::FaceRoute() {
    // The follower only moves the carriage; turn it along the road toward the route's start.
    const engine::SplinePath* path = spFollow->spline();
    if (!path || spFollow->followSpeed() <= 0) return;
    const double at = spFollow->percent();
    // Travel lowers the percentage, so the point ahead has the smaller value: 0.5 looks at 0.49,
    // and 0.004 is clamped to 0. At 0 both points coincide and the last heading stays.
    const double ahead = std::max(0.0, at - 0.01);
    if (ahead == at) return;
    const engine::Vec3 d = path->Evaluate(ahead) - path->Evaluate(at);
    // Points this close together on the ground plane give no usable direction.
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    // atan2(x, z) measures the turn about y from +z, so d = (1, 0, 0) gives 90 degrees; the factor
    // converts radians to degrees.
    horse->SetEulerAngles({0, std::atan2(d.x, d.z) * 57.2957795f, 0});
}

void HorseMgr::OnTrigger(engine::Collider& other) {
    engine::GameObject* o = other.gameObject();
    // A full carriage drives past floors, and a floor with a missing or empty box does not stop it
    // either.
    if (o->CompareTag("Floor") && !isFull) {
        engine::Transform* floor = o->transform()->parent();
        const std::vector<int32_t>* list = FactoryViewMgr::Instance().WeaponBox(floor);
        if (!list || list->empty()) return;
        floorTF = floor;
        spFollow->SetFollowSpeed(0);
        coMoveDelay = CoDelegator::Coroutine(COMoveDelay());
    } else if (o->CompareTag("Carriage") && m_curCoin != 0 && coSpwanCoin == 0) {
        // A second touch of the depot during a delivery would count the cargo off twice as fast and
        // show a second earn label.
        spFollow->SetFollowSpeed(0);
        coSpwanCoin = CoDelegator::Coroutine(CoStartSpawnCoin());
    }
}

engine::Routine HorseMgr::COMoveDelay() {
    co_await engine::WaitForSeconds{0.5f};
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    // Looked up again after the wait instead of keeping OnTrigger's pointer, as the box may have
    // changed meanwhile.
    if (const std::vector<int32_t>* box = views.WeaponBox(floorTF)) {
        std::size_t taken = 0;
        int32_t coin = m_curCoin;
        while (taken < box->size()) {
            // With maxNum 10, cur_Num 8 and five weapons waiting, two are taken, the third pass
            // sets isFull and three stay behind. A box that fits exactly leaves isFull false; the
            // next stop with weapons then sets it and takes nothing.
            if (cur_Num >= maxNum) {
                isFull = true;
                break;
            }
            ++cur_Num;
            coin += (*box)[taken];
            ++taken;
        }
        SetCurCoin(coin);  // saved once for the whole stop: each save is a database write
        // What stays in the box, in a buffer kept from stop to stop.
        leftInBox.assign(box->begin() + static_cast<std::ptrdiff_t>(taken), box->end());
        views.SetWeaponBoxList(floorTF, leftInBox);
    }
    FreshUI();
    FreshBox();
    co_await engine::WaitForSeconds{0.5f};
    spFollow->SetFollowSpeed(speed);
    coMoveDelay = 0;
}

engine::Routine HorseMgr::COStartMoveDelay() {
    co_await engine::WaitForSeconds{static_cast<float>(GetHorseWaitTime())};
    // Back to the far end of the spline, percent 1, where the next tour begins. This also moves
    // the follower off 0 before the handle is cleared.
    if (spFollow->spline()) spFollow->SetDistance(spFollow->spline()->CalculateLength());
    spFollow->SetFollowSpeed(0);
    isFull = false;
    FreshCoinBox();
    while (true) {
        // Once a second the floor count is checked, and the first built floor gets the carriage
        // moving. The speed test then ends the loop, as it also does when a finished delivery has
        // set the speed.
        if (spFollow->followSpeed() != 0) {
            coStartMoveDelay = 0;
            co_return;
        }
        co_await engine::WaitForSeconds{1};
        if (FactoryViewMgr::Instance().GetGetCurrentFloorCount() >= 1) spFollow->SetFollowSpeed(speed);
    }
}

void HorseMgr::OnUpgrade() {
    // The level goes first, because FreshBoxNum and Fresh both derive their values from it.
    SetLevel(m_level + 1);
    FreshBoxNum();
    Fresh();
}

void HorseMgr::Fresh() { maxNum = GetHorseCarryNum(); }

int32_t HorseMgr::GetHorseCarryNum() const {
    const RefHorse* row = Row();
    return row ? row->takeNum : 0;
}

int32_t HorseMgr::GetHorseWaitTime() const {
    const RefHorse* row = Row();
    return row ? row->waitTime : 0;
}

void HorseMgr::OnCoinChange(const MsgArgs& /*args*/) {
    RefreshUpgradeArrow(upgrade, FactoryMgr::Instance().GetCurrentFactoryInfo(), BuildType::Carriage, m_level);
}

void HorseMgr::DicInit() {
    weaponDic.clear();
    engine::Transform* piles[3] = {weapon1, weapon2, weapon3};
    for (int32_t i = 0; i < 3; ++i) {
        // Creates the entry even when the pile is missing, leaving an empty list. Pieces keep
        // their child order, which decides the order in which ShowPile reveals them.
        auto& pieces = weaponDic[i];
        if (piles[i])
            for (engine::Transform* piece : piles[i]->children()) pieces.push_back(piece);
    }
}

int32_t HorseMgr::Percent(int32_t cur, int32_t max) {
    if (max <= 0) return 0;
    const float share = static_cast<float>(cur) / static_cast<float>(max);
    // Rounded down: 2 of 3 gives 66, not 67.
    return static_cast<int32_t>(std::floor(share * 100.0f));
}

void HorseMgr::FreshUI() {
    if (txtProgress) txtProgress->SetText(std::to_string(Percent(cur_Num, maxNum)) + "%");
    if (imgProgress)
        imgProgress->SetFillAmount(maxNum > 0 ? static_cast<float>(cur_Num) / static_cast<float>(maxNum) : 0);
}

engine::Transform* HorseMgr::Pile(int32_t i) const { return i == 0 ? weapon1 : (i == 1 ? weapon2 : weapon3); }
engine::Transform* HorseMgr::CoinPile(int32_t i) const { return i == 0 ? coin1 : (i == 1 ? coin2 : coin3); }

void HorseMgr::ShowPile(int32_t i, int32_t n, bool playGet) {
    engine::Transform* pile = Pile(i);
    if (!pile) return;
    engine::Transform* theBox = pile->parent();
    SetActive(theBox, true);
    SetActive(pile, true);
    if (playGet)
        if (auto* a = theBox->gameObject()->GetComponent<engine::Animator>()) a->Play("BoxGet");
    const auto& pieces = weaponDic[i];
    // An n above the number of pieces shows them all, and n = 0 hides them all while the box stays
    // visible.
    for (int32_t p = 0; p < static_cast<int32_t>(pieces.size()); ++p) pieces[p]->gameObject()->SetActive(p < n);
}

void HorseMgr::ShowAllPieces(int32_t i) { ShowPile(i, static_cast<int32_t>(weaponDic[i].size()), true); }

void HorseMgr::FreshBox() {
    const int32_t c = cur_Num;
    const int32_t m = maxNum;
    if (c <= 0) return;
    if (engine::Transform* p = Pile(0)) SetActive(p->parent(), true);
    if (boxNum == 1) {
        ShowPile(0, c, true);
    } else if (boxNum == 2) {
        // Each lower box stands for half the capacity, rounded down. With m = 20 and c = 13, box 0
        // shows all its pieces and box 1 shows three.
        const int32_t h = m / 2;
        if (c < h) {
            ShowPile(0, c, true);
        } else {
            ShowAllPieces(0);
            ShowPile(1, c - h, true);
        }
    } else if (boxNum == 3) {
        // The same in thirds: m = 30 and c = 14 fill box 0 and show four pieces in box 1. With m =
        // 31 the leftover unit falls to box 2, which then stands for 11.
        const int32_t t = m / 3;
        if (c < t) {
            ShowPile(0, c, true);
        } else if (c < 2 * t) {
            ShowAllPieces(0);
            ShowPile(1, c - t, true);
        } else {
            ShowAllPieces(0);
            ShowAllPieces(1);
            ShowPile(2, c - 2 * t, true);
        }
    }
}

void HorseMgr::SwapToCoins(int32_t i) {
    SetActive(Pile(i), false);
    SetActive(CoinPile(i), true);
}

void HorseMgr::FreshCoinBox() {
    const int32_t c = cur_Num;
    const int32_t h = maxNum / 2;
    const int32_t t = maxNum / 3;
    if (c <= 0) return;
    int32_t boxes = 0;
    // The comparison is strict, so a box that holds nothing gets no coin pile: with maxNum 30, a
    // cargo of 20 swaps two boxes, although FreshBox already shows the third one empty.
    if (boxNum == 3) boxes = c > 2 * t ? 3 : (c > t ? 2 : 1);
    else if (boxNum == 2) boxes = c > h ? 2 : 1;
    else if (boxNum == 1) boxes = 1;
    for (int32_t i = 0; i < boxes; ++i) SwapToCoins(i);
}

void HorseMgr::SpawnCoin(engine::Transform* pile) {
    engine::GameObject* coin = InstantiateMgr::Instance().GetFromObjectPool("Coin", "Coin");
    if (coin) {
        if (pile) coin->transform()->SetPosition(pile->position());
        coin->SetActive(true);
        engine::Vec3 target = movePos ? movePos->position() : coin->transform()->position();
        // The coin goes back to the pool only when the flight ends. The pointer is captured by
        // value, so it is still valid after this method returns.
        BezierMgr::Instance().AddFollow(coin->transform(), target, 1, 0.3f,
                                        [coin] { InstantiateMgr::Instance().RecoveryObject(coin); });
    }
    // Counted off even when the pool had no coin; otherwise the loop in CoStartSpawnCoin would not
    // end. The step grows with capacity: 120 gives 2 per coin, so a full load takes 60 coins. The
    // clamp covers a last step larger than what is left.
    cur_Num = std::max(0, cur_Num - CoinStep(maxNum));
    FreshUI();
}

engine::Routine HorseMgr::CoStartSpawnCoin() {
    // These shares and the phases below are fixed before the first wait, so an upgrade during the
    // delivery does not shift them.
    const int32_t h = maxNum / 2;
    const int32_t t = maxNum / 3;
    // The boxes in use, from the highest down, each emptied down to the cargo the boxes below hold.
    struct Phase {
        engine::Transform* pile;
        int32_t downTo;
    };
    Phase phases[3];
    int32_t count = 0;
    // With maxNum 30, three boxes and a cargo of 25, coin3 throws 5 coins down to 20, then coin2
    // and coin1 throw 10 each.
    if (boxNum == 3) phases[count++] = {coin3, 2 * t};
    if (boxNum == 3 || boxNum == 2) phases[count++] = {coin2, boxNum == 3 ? t : h};
    if (boxNum >= 1 && boxNum <= 3) phases[count++] = {coin1, 0};
    // One coin per pause of eight frames at 60 frames a second. Each pause is counted from when the
    // last one fell due, so a frame longer than a pause throws the coins due in it.
    const double pause = static_cast<double>(spawnDelayTime * kTunedFrame);
    double due = engine::Time::time();
    for (int32_t i = 0; i < count; ++i) {
        // A phase whose box was empty throws nothing and just hides its pile. A step may land
        // below downTo; the next phase goes on from there.
        while (cur_Num > phases[i].downTo) {
            SpawnCoin(phases[i].pile);
            due += pause;
            const double now = engine::Time::time();
            // Say pause is 0.13 and a long frame wakes this at 0.30 instead of 0.13. The second
            // coin moves due to 0.26, already past, so the third follows at once; due is then 0.39
            // and the wait is 0.09.
            if (due > now) co_await engine::WaitForSeconds{static_cast<float>(due - now)};
        }
        SetActive(phases[i].pile, false);
    }
    spFollow->SetFollowSpeed(speed);
    // SpawnCoin only lowers cur_Num; the money arrives here in one sum. It is paid before
    // SetCurCoin clears it, and until then the saved amount remains for OnGameStart to pay if the
    // game stops mid-delivery.
    ShowEarn(m_curCoin);
    SetCurCoin(0);
    coSpwanCoin = 0;
}

void HorseMgr::ShowEarn(int32_t gain) {
    // The result is ignored, so the gain is paid below even if the pool has no label.
    FxEarnProxy::Show(earnProxyList, earnPos ? std::optional(earnPos->position()) : std::nullopt, gain);
    CurrencyMgr& coins = CurrencyMgr::Instance();
    coins.SetCoin(coins.Coin() + gain);
}

void HorseMgr::HideEarn(FxEarnProxy* proxy) { FxEarnProxy::Forget(earnProxyList, proxy); }

// Levels 1 to 6 use one box, 7 to 14 two, and 15 upward three. It has to run after each level
// change, since the display and delivery read the stored boxNum.
void HorseMgr::FreshBoxNum() { boxNum = BoxNumOf(m_level); }
