// The templates of the offers window, the reward window and the board items carry every child the
// code binds, and the board items fit the grid they stand for.
#include <gtest/gtest.h>

#include <string>

#include "data/RefDataMgr.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/LocalAssetMgr.h"
#include "framework/Util.h"
#include "ui/BattleWindow.h"
#include "ui/GetWindow.h"
#include "ui/OrderWindow.h"

namespace {

// Builds windows and items straight from their templates, with the basic data tables loaded but
// without starting the game through Launch.
class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        RefDataMgr::Instance().InitBasic();
    }
};

}  // namespace

TEST_F(TemplatesTest, TheOffersAndRewardWindowsCarryEveryPathTheyBind) {
    OrderWindow* offers = OrderWindow::Instance();
    ASSERT_NE(offers, nullptr);
    EXPECT_NE(offers->btnClose, nullptr);
    ASSERT_NE(offers->order, nullptr);
    // Asserted because the window shows three offers, each bound to one of these children.
    ASSERT_EQ(offers->order->childCount(), 3);
    for (int i = 0; i < offers->order->childCount(); ++i) {
        engine::GameObject* item = offers->order->GetChild(i)->gameObject();
        // The name must equal the position, so finding an item by index or by name gives the same
        // one.
        EXPECT_EQ(item->name(), std::to_string(i));
        // The paths are relative to one offer item and are checked for all three, since each item
        // carries its own children. The requested component type must be there as well, not only
        // the child.
        for (const char* p : {"buyers", "imgWeapon"}) EXPECT_NE(Util::GetChildControl<engine::Image>(item, p), nullptr) << p;
        for (const char* p : {"number/txtNum", "txtTitle", "txtContent", "Reward/txtEXP", "Reward/txtCoin"})
            EXPECT_NE(Util::GetChildControl<engine::Text>(item, p), nullptr) << p;
        EXPECT_NE(Util::GetChildControl<engine::Button>(item, "btnAccept"), nullptr);
    }
    GetWindow* reward = GetWindow::Instance();
    ASSERT_NE(reward, nullptr);
    EXPECT_NE(reward->txtCoin, nullptr);
    EXPECT_NE(reward->txtEXP, nullptr);
    EXPECT_NE(reward->btnClose, nullptr);
    // The null checks cover the bound members; this also catches an error logged while the windows
    // were built.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(TemplatesTest, BoardItemsAreBodiesWithOneImagePerLevelThatFitTheirCells) {
    BattleWindow* battle = BattleWindow::Instance();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->weapon, nullptr);
    for (const char* p : {"Floor", "WallLeft", "WallRight"})
        EXPECT_NE(Util::GetChildControl<engine::BoxCollider>(battle->weapon, p), nullptr) << p;
    const float row = 104.6f;  // one grid row in an item's own units
    // Item sizes are in the item's own units and column positions in the board's. Multiplying by
    // this scale makes the widths comparable.
    const float s = battle->scale.x;
    float spacing = 1e9f;      // the narrowest column, on the board
    // Starts at 1 because each column is measured against the one before it. Taking the smallest
    // gap means an item that fits here fits between any two neighbouring columns.
    for (int c = 1; c < BattleWindow::kColumns; ++c)
        spacing = std::min(spacing, battle->WeaponPos[static_cast<std::size_t>(c)].x -
                                        battle->WeaponPos[static_cast<std::size_t>(c - 1)].x);
    for (FloorType kind : {FloorType::Sword, FloorType::Axe, FloorType::Shield, FloorType::Dagger, FloorType::Ring}) {
        // The template name is built from the enum's name, so Sword loads "UI/imgSword"; renaming
        // an enum value means renaming its template.
        const std::string name = "img" + std::string(engine::EnumName(kind));
        SCOPED_TRACE(name);
        const engine::Template* t = LocalAssetMgr::Instance().Load_Prefab("UI/" + name);
        ASSERT_NE(t, nullptr);
        engine::GameObject* item = engine::Instantiate(*t, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->name(), name + "(Clone)");
        EXPECT_EQ(item->layer(), engine::Layers::UI);
        EXPECT_NE(item->GetComponent<engine::Rigidbody>(), nullptr);
        auto* box = item->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Bottom on the item's origin, as tall as its rows; as wide as its columns without
        // touching the next column (a width-2 weapon reaches into its second column only).
        EXPECT_NEAR(box->center().y - box->size().y / 2, 0, 1e-3f);
        // An item two rows high, for example, must measure 2 x 104.6 = 209.2 in its own units.
        EXPECT_NEAR(box->size().y, row * static_cast<float>(BattleWindow::WeaponHeight(kind)), 1e-3f);
        // Both edges are the box's centre minus or plus half its width, turned into board units
        // and measured from the item's origin.
        const float left = (box->center().x - box->size().x / 2) * s;
        const float right = (box->center().x + box->size().x / 2) * s;
        EXPECT_GT(left, 0);
        EXPECT_LT(right, spacing * static_cast<float>(BattleWindow::WeaponWidth(kind)));
        if (BattleWindow::WeaponWidth(kind) == 2) {
            // Moving left to the other side gives right - left > 92.5, so this sets a least width
            // for the box on the board, wherever its left edge lies.
            EXPECT_GT(right, 92.5f + left);
        }
        // One child per level; the loop below takes them by position and would read past the end
        // if there were fewer.
        ASSERT_EQ(item->transform()->childCount(), 5);
        for (int level = 0; level < 5; ++level) {
            engine::Transform* image = item->transform()->GetChild(level);
            EXPECT_EQ(image->gameObject()->name(), std::to_string(level));
            EXPECT_EQ(image->gameObject()->layer(), engine::Layers::UI);
            auto* img = image->gameObject()->GetComponent<engine::Image>();
            ASSERT_NE(img, nullptr);
            // A sprite path alone is not enough: the picture behind it must have loaded, and the
            // path is printed when it has not.
            EXPECT_NE(img->sprite(), nullptr) << img->spritePath();
            auto* rt = image->gameObject()->GetComponent<engine::RectTransform>();
            ASSERT_NE(rt, nullptr);
            // All five levels share the offset of their kind, so showing another level's picture
            // does not shift the weapon within its cells.
            EXPECT_NEAR(rt->anchoredPosition().x, BattleWindow::ImageOffset(kind).x, 1e-3f);
            EXPECT_NEAR(rt->anchoredPosition().y, BattleWindow::ImageOffset(kind).y, 1e-3f);
        }
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}
