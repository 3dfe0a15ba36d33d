#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/OrderedMap.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/Send.h"
#include "ui/OrderProxy.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

class RefOrder;

// The offers window: opened from a free order slot, it shows a few customer orders drawn from the
// order table that the factory can just about fill (one or two merges above what their floor
// makes) and puts the accepted one into the slot.
class OrderWindow : public BaseWindowWrapper<OrderWindow> {
public:
    static constexpr std::string_view GETMOST = "GetMost";

    engine::Button* btnClose = nullptr;
    // The offer items' container: one offer per child.
    engine::Transform* order = nullptr;
    // One proxy per offer item, by child index, made on the first opening and kept.
    engine::OrderedMap<int32_t, std::unique_ptr<OrderProxy>> orderDic;
    // Candidates of the current opening.
    std::vector<const RefOrder*> orderList;
    // The slot the offers are for; set by the slot before opening.
    int32_t addOrderIndex = 0;

    // True while an accepted order of more than 10 weapons is open; setting writes "GetMost".
    bool isGetMost() const { return m_isGetMost; }
    void SetIsGetMost(bool value);

    void InitCtrl() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;
    // Makes the proxies still missing, then draws the offers.
    void OnOrderOpen();
    // Fills the offers for that slot; offers beyond the candidates are hidden.
    void GetRandomOrder(int32_t addIndex);
    void OnCloseClick();
    // Message OnOrderAccept: the board takes picks again.
    void OnOrderAccept(const MsgArgs& args);
    // Whether a row is a candidate for a floor of that level: its board level one or two above
    // what the floor makes, or level 5 for a floor at level 20.
    static bool IsCandidate(const RefOrder& row, int32_t floorLevel);

private:
    bool m_isGetMost = false;
};
