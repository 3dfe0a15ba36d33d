#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"
#include "engine/Routine.h"
#include "framework/Send.h"
#include "framework/Singleton.h"
#include "scene/HorseInfo.h"

namespace engine {
class Animator;
class Collider;
class Image;
class SplineFollower;
class Text3D;
class Transform;
class TriggerProxy;
}  // namespace engine

class FxEarnProxy;
class RefHorse;

// The carriage: tours the floors, loads their weapons boxes, sells the cargo at the route's end and
// pays the coins at its depot. Also the two idle horses beside the depot.
class HorseMgr : public Singleton<HorseMgr> {
public:
    static constexpr std::string_view CARRIAGE = "Carriage";
    static constexpr std::string_view HORSETAKECOIN = "HorseTakeCoin";

    // The depot building: its arrow and the points the delivered coins and the earn label use.
    void GetCarriage(engine::Transform* depot);
    void InitMsg();
    void ClearMsg();
    void InitDic();
    void Init() {
        InitMsg();
        InitDic();
    }
    void Clear() { ClearMsg(); }

    int32_t level() const { return m_level; }
    // Stores the level and writes it under "Carriage".
    void SetLevel(int32_t value);
    int32_t curCoin() const { return m_curCoin; }
    // Stores the coins on board and writes them under "HorseTakeCoin".
    void SetCurCoin(int32_t value);

    // Sets the carriage up: pays coins left on board, places the horses and starts the route. Without
    // horses from the pool it logs which object is missing and sets up nothing more.
    void OnGameStart(const MsgArgs& args);
    void Update();
    // A collider entered the carriage's trigger: a floor to load from or the depot.
    void OnTrigger(engine::Collider& other);
    engine::Routine COMoveDelay();
    engine::Routine COStartMoveDelay();
    void OnUpgrade();
    void Fresh();
    int32_t GetHorseCarryNum() const;
    int32_t GetHorseWaitTime() const;
    // The depot's upgrade arrow for the current coins (RefreshUpgradeArrow).
    void OnCoinChange(const MsgArgs& args);

    // Cargo display and coin delivery.
    void DicInit();
    void FreshUI();
    void FreshBox();
    engine::Routine CoStartSpawnCoin();
    // Pays the gain and shows an earn label at the depot, kept in earnProxyList until it retires.
    void ShowEarn(int32_t gain);
    // Drops a label from earnProxyList (a retiring label does so itself).
    void HideEarn(FxEarnProxy* proxy);
    void FreshBoxNum();
    // At the route's end the weapon piles in use turn into coin piles.
    void FreshCoinBox();

    // "33%" for 1 of 3: ⌊c / m × 100⌋ in single precision.
    static int32_t Percent(int32_t cur, int32_t max);
    // The weapon pile and the coin pile of box i (0–2); the pile's parent is the box.
    engine::Transform* Pile(int32_t i) const;
    engine::Transform* CoinPile(int32_t i) const;
    // Cargo boxes in use at a carriage level.
    static int32_t BoxNumOf(int32_t level) { return level >= 15 ? 3 : (level < 7 ? 1 : 2); }
    // Cargo counted off per coin thrown at the depot.
    static int32_t CoinStep(int32_t max) { return max < 50 ? 1 : max / 50; }

    // Fields of the carriage.
    int32_t cur_Num = 0;
    int32_t maxNum = 0;
    bool isFull = false;
    engine::OrderedMap<int32_t, const RefHorse*> refHorseDic;
    std::array<engine::Vec3, 3> spawnPos{engine::Vec3{12.19f, 0, -8.08f}, engine::Vec3{12.19f, 0, -10.3f},
                                         engine::Vec3{16.99f, 0, -26.71f}};
    std::array<engine::Vec3, 3> SpawnRotation{engine::Vec3{0, 90, 0}, engine::Vec3{0, 90, 0},
                                              engine::Vec3{0, -31.7f, 0}};
    std::vector<HorseInfo> horseList;
    engine::Transform* horse = nullptr;
    engine::Animator* anim = nullptr;
    engine::SplineFollower* spFollow = nullptr;
    float speed = 2.5f;
    engine::TriggerProxy* triggerProxy = nullptr;
    engine::RoutineHandle coMoveDelay = 0;
    engine::RoutineHandle coStartMoveDelay = 0;
    engine::Transform* floorTF = nullptr;
    std::vector<int32_t> leftInBox;
    engine::Transform* carriage = nullptr;
    engine::Transform* upgrade = nullptr;
    BuildType buildType = BuildType::Carriage;

    // Fields of the cargo display and the delivery.
    int32_t boxNum = 1;
    engine::Transform* weapon1 = nullptr;
    engine::Transform* weapon2 = nullptr;
    engine::Transform* weapon3 = nullptr;
    engine::Transform* coin1 = nullptr;
    engine::Transform* coin2 = nullptr;
    engine::Transform* coin3 = nullptr;
    std::map<int32_t, std::vector<engine::Transform*>> weaponDic;
    engine::Transform* UI = nullptr;
    engine::Image* imgProgress = nullptr;
    engine::Text3D* txtProgress = nullptr;
    engine::Transform* box = nullptr;
    engine::Vec3 uiOffset;
    engine::Transform* movePos = nullptr;
    engine::Transform* earnPos = nullptr;
    std::vector<FxEarnProxy*> earnProxyList;
    float spawnDelayTime = 8;  // the pause between two delivered coins, in frames at 60 a second
    engine::RoutineHandle coSpwanCoin = 0;

private:
    friend class Singleton<HorseMgr>;
    HorseMgr();
    ~HorseMgr() override;

    const RefHorse* Row() const;
    void FaceRoute();
    // Box i (0–2) shows its first n pile pieces; the box itself and its pile are shown.
    void ShowPile(int32_t i, int32_t n, bool playGet);
    void ShowAllPieces(int32_t i);
    void SwapToCoins(int32_t i);
    void SpawnCoin(engine::Transform* pile);

    int32_t m_level = 1;
    int32_t m_curCoin = 0;
    mutable int32_t reportedLevel_ = -1;
};
