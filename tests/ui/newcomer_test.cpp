// What a newcomer is told without words, in the whole game booted from a save: a buy sign or an
// upgrade button the coins do not reach looks greyed until they do (and still answers a press with
// the tip), and the coins the last run left in the floors' boxes and on the carriage are shown
// once under the coin label after a restart.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/ToolMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryView.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/MineInfo.h"
#include "ui/GameFixture.h"
#include "ui/UpgradeWindow.h"

namespace engine {
// Colours in failures as their channels.
void PrintTo(const Color& c, std::ostream* out) { *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
}  // namespace engine

namespace {

engine::Color Hex(const char* hex) { return ToolMgr::Instance().HexToColor(hex); }

std::string Tip() {
    MsgTipWindow* tip = MsgTipWindow::Instance();
    return tip && tip->hasOpen && tip->txtTitle ? tip->txtTitle->text() : "";
}

class NewcomerTest : public test::GameFixture {
protected:
    static FactoryView& View() { return *FactoryViewMgr::Instance().currentFactoryView; }
    // The upgrade panel opened on a building, and its one shown row.
    static UpgradeProxy& Open(BuildType kind) {
        UpgradeWindow::OpenFor(kind, 0);
        UpgradeProxy* shown = nullptr;
        for (auto& [position, row] : UpgradeWindow::Created()->upgradeDic)
            if (row->itemGO->activeSelf()) shown = row.get();
        if (!shown) throw std::runtime_error("the panel shows no row");
        return *shown;
    }
};

// A sign's parts: the face drawn on its button, the price, and what the template paints them.
struct SignCase {
    const char* name;
    engine::Button* button;
    engine::Text3D* price;
    double needMoney;
    engine::Color face, priceColor;
};

TEST_F(NewcomerTest, ASignOrUpgradeTheCoinsDoNotReachLooksGreyUntilTheyArriveAndStillAnswersAPress) {
    Boot({{"IsOnTeach", int32_t{0}}, {"Floor_Sword", int32_t{1}}, {"Coin", std::string("0")}});
    FloorUnlockProxy& axe = **View().floorUnlockDic.Find(1);
    MineInfo& shaft = **View().mineInfoDic.Find(1);
    ASSERT_TRUE(axe.itemGO->activeSelf());
    ASSERT_GT(axe.needMoney, 0);
    // The template's colours: the shipped signs' green buttons and gold prices.
    const SignCase signs[] = {
        {"axe floor", axe.btnUnlock, axe.txtCoin, static_cast<double>(axe.needMoney), Hex("#3CB371"), Hex("#FFD54A")},
        {"shaft 1", shaft.btnUnlock, shaft.txtCoin, shaft.needMoney, Hex("#6CD04A"), Hex("#F2C230")},
    };
    for (const SignCase& s : signs) {
        SCOPED_TRACE(s.name);
        auto* face = s.button->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(face, nullptr);
        // Shown short of coins: grey face, dimmer price.
        EXPECT_NE(face->color(), s.face);
        EXPECT_LT(s.price->color().r + s.price->color().g, s.priceColor.r + s.priceColor.g);
        const engine::Color greyFace = face->color(), dimPrice = s.price->color();

        CurrencyMgr::Instance().SetCoin(s.needMoney);
        EXPECT_EQ(face->color(), s.face);
        EXPECT_EQ(s.price->color(), s.priceColor);
        CurrencyMgr::Instance().SetCoin(s.needMoney - 1);
        EXPECT_EQ(face->color(), greyFace);
        EXPECT_EQ(s.price->color(), dimPrice);
        // Greyed, it still takes the press and says why nothing happened.
        ASSERT_TRUE(s.button->Click());
        EXPECT_EQ(Tip(), "Not Much Money");
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), s.needMoney - 1);
        CurrencyMgr::Instance().SetCoin(0);
    }

    // The sword floor's upgrade button: the yellow sprite only while its price is there.
    UpgradeProxy& row = Open(BuildType::Sword);
    ASSERT_NE(row.imgUpgrade, nullptr);
    const engine::Color darkPrice = Hex("#3B2A4A");
    EXPECT_EQ(row.imgUpgrade->spritePath(), UpgradeProxy::greySprite);
    EXPECT_NE(row.txtUpgradeCoin->color(), darkPrice);
    ASSERT_TRUE(row.btnUpgrade->Click());
    EXPECT_EQ(Tip(), "Not Much Money");
    CurrencyMgr::Instance().SetCoin(row.needMoney);
    EXPECT_EQ(row.imgUpgrade->spritePath(), "Atlas/ui/button_yellow");
    EXPECT_EQ(row.txtUpgradeCoin->color(), darkPrice);
    // Bought with exactly the price: the next level is out of reach again.
    ASSERT_TRUE(row.btnUpgrade->Click());
    EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), 2);
    EXPECT_EQ(row.imgUpgrade->spritePath(), UpgradeProxy::greySprite);

    // Coins that arrive while the panel is closed are seen when it opens again.
    ASSERT_TRUE(UpgradeWindow::Created()->btnClose->Click());
    CurrencyMgr::Instance().SetCoin(1e9);
    EXPECT_EQ(Open(BuildType::Sword).imgUpgrade->spritePath(), "Atlas/ui/button_yellow");
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(NewcomerTest, ABuildingAtItsTopLevelShowsAGreyButtonWhateverTheCoins) {
    Boot({{"IsOnTeach", int32_t{0}}, {"Floor_Sword", int32_t{1}}, {"Carriage", int32_t{20}},
          {"Coin", std::string("1000000000")}});
    const UpgradeProxy& row = Open(BuildType::Carriage);
    EXPECT_EQ(row.txtUpgradeCoin->text(), "Max");
    EXPECT_EQ(row.imgUpgrade->spritePath(), UpgradeProxy::greySprite);
}

TEST_F(NewcomerTest, CoinsLeftInTheBoxesAndOnTheCarriageShowOnceAfterARestart) {
    Boot({{"IsOnTeach", int32_t{0}}, {"Floor_Sword", int32_t{1}}, {"Floor_Axe", int32_t{1}},
          {"TakeCoinSword", int32_t{150}}, {"TakeCoinAxe", int32_t{50}}, {"HorseTakeCoin", int32_t{48}},
          {"Coin", std::string("10")}});
    ASSERT_NE(battle->imgEarn, nullptr);
    engine::GameObject* label = battle->imgEarn->gameObject();
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 258);
    EXPECT_EQ(battle->txtMoney->text(), "258");
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(battle->txtEarn->text(), "+248");
    const float startY = battle->imgEarn->anchoredPosition().y;

    // It floats up, fades, and is gone; later coins do not bring it back.
    test::StepSeconds(BattleWindow::kEarnShowTime * 0.8f);
    EXPECT_GT(battle->imgEarn->anchoredPosition().y, startY);
    EXPECT_LT(label->GetComponent<engine::CanvasGroup>()->alpha(), 1);
    test::StepSeconds(BattleWindow::kEarnShowTime * 0.2f + 0.1f);
    EXPECT_FALSE(label->activeSelf());
    CurrencyMgr::Instance().SetCoin(500);
    test::StepFrames(2);
    EXPECT_FALSE(label->activeSelf());

    // The boxes were emptied into the coins: the next start has nothing to say.
    Restart();
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 500);
    EXPECT_FALSE(battle->imgEarn->gameObject()->activeSelf());
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

}  // namespace
