#pragma once
// The factory scene with the raw material chain running as the main loop runs it: the factory view
// first, then the arc flights, then the carriage. The game-start message is posted by the test.
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "framework/CoDelegator.h"
#include "framework/Send.h"
#include "scene/BezierMgr.h"
#include "scene/FactoryView.h"
#include "scene/HorseMgr.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"
#include "support/FactoryScene.h"

namespace test {

// Runs after the view driver (created later), as the main loop orders them.
class ChainDriver : public engine::Behaviour {
public:
    void Update() override {
        BezierMgr::Instance().Update();
        HorseMgr::Instance().Update();
    }
};

class ChainScene {
public:
    // Start-up up to the carriage's tables; with `gameStart` the main screen's OnGameStart too.
    static FactoryView* Start(const FactoryScene::Prefs& saved = {}, bool gameStart = true) {
        FactoryScene::Reset(saved);
        FactoryView* view = FactoryScene::Start();
        engine::Scene::Current().CreateObject("ChainDriver")->AddComponent<ChainDriver>();
        HorseMgr::Instance().InitMsg();
        HorseMgr::Instance().InitDic();
        if (gameStart) Send::SendMsg(SendType::OnGameStart);
        return view;
    }

    static Tunnel& Miner(FactoryView* view, int index) { return *(*view->mineInfoDic.Find(index))->tunnel; }
    static MineInfo& Shaft(FactoryView* view, int index) { return **view->mineInfoDic.Find(index); }
    static Minecar& Cart(FactoryView* view, int index) { return **view->tracmcarInfo->minecarDic.Find(index); }

    // Takes a miner out of the cycle so a test can drive the carts by hand.
    static void StopMiner(FactoryView* view, int index) {
        Tunnel& miner = Miner(view, index);
        if (miner.coCountDown) CoDelegator::StopCoroutineEx(miner.coCountDown);
        miner.coCountDown = 0;
        miner.minerState = MinerState::Close;
    }

    // Fills a cart as miners would: every ore reserved, then every ore landed.
    static void FillCart(Minecar& cart) {
        cart.SetGetNum(cart.GetNeedNum());
        while (cart.curNum < cart.maxNum) cart.AddNum();
    }
};

}  // namespace test
