// The order slots of the main screen: built from the slot row when the screen opens, their stored
// orders restored, and the handlers that put accepted orders into them and complete the orders a
// floor upgrade makes unnecessary.
#include <string>
#include <vector>

#include "data/RefOrder.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "framework/LocalSave.h"
#include "framework/Persist.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"

namespace {

// The unlock table has an entry for each of these slots.
constexpr int32_t kMostSlots = 5;
// A floor at this level keeps its orders of the top level open: its weapons stay a tier short.
constexpr int32_t kTopFloorLevel = 20;

std::vector<std::string> SplitRecord(const std::string& record) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = record.find(',', start);
        fields.push_back(record.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

}  // namespace

void BattleWindow::InitOrderTable() {
    refOrderDic.Clear();
    for (const auto& [id, row] : RefOrder::cacheMap) refOrderDic[id] = row.get();
}

AddOrderProxy* BattleWindow::Slot(int32_t index) const {
    const auto* slot = orderDic.Find(index);
    return slot ? slot->get() : nullptr;
}

void BattleWindow::BuildSlots() {
    orderDic.Clear();
    if (!imgOrderBG) return;
    engine::Transform* row = imgOrderBG->transform();
    if (row->childCount() > kMostSlots)
        engine::Log::Error(engine::Format("BattleWindow: the slot row has {0} slots; only the first {1} are used",
                                          row->childCount(), kMostSlots));
    for (int32_t i = 0; i < row->childCount() && i < kMostSlots; ++i) {
        auto slot = std::make_unique<AddOrderProxy>(row->GetChild(i)->gameObject(), i);
        AddOrderProxy& added = *slot;
        orderDic[i] = std::move(slot);
        RestoreSlot(added);
    }
}

void BattleWindow::RestoreSlot(AddOrderProxy& slot) {
    const std::string key = AddOrderProxy::RecordKey(slot.index);
    const std::string countKey = AddOrderProxy::GetNumKey(slot.index);
    const std::string record = LocalSave::GetString(key, "");
    if (record.empty()) {
        // A free slot has delivered nothing; a count left over would start its next order part-filled.
        if (slot.getNum() != 0) slot.SetGetNum(SavedLevel(countKey, slot.getNum(), 0, 0));
        return;
    }
    const std::optional<OrderRecord> parsed = OrderRecord::Parse(record);
    const RefOrder* const* row = parsed ? refOrderDic.Find(parsed->orderID) : nullptr;
    const bool usable = row && parsed->needNum > 0 && parsed->getEXP >= 0 && parsed->getCoin >= 0;
    if (!usable) {
        engine::Log::Warning(engine::Format(
            "The saved {0} is \"{1}\": {2}; the slot starts free", key, record,
            !parsed ? "not four whole numbers" : !row ? "no order of the table has that number" : "a count or reward out of range"));
        LocalSave::SetString(key, "");
        slot.SetGetNum(0);
        return;
    }
    // A count at the need would have completed the order; one below 0 cannot be delivered.
    slot.SetGetNum(SavedLevel(countKey, slot.getNum(), 0, parsed->needNum - 1));
    slot.SetData(**row, SplitRecord(record));
    // What was delivered is all the board ever promised that arrived: it promises only the rest.
    slot.WeaponNum = slot.getNum();
}

void BattleWindow::FreshAddOrder(const MsgArgs& args) {
    if (args.size() < 3) return;
    const auto id = std::any_cast<int32_t>(args[0]);
    const auto index = std::any_cast<int32_t>(args[1]);
    const auto& record = std::any_cast<const std::string&>(args[2]);
    AddOrderProxy* slot = Slot(index);
    const RefOrder* const* row = refOrderDic.Find(id);
    if (!slot || !row || !slot->SetData(**row, SplitRecord(record)))
        engine::Log::Error(engine::Format("FreshAddOrder: order {0} with record \"{1}\" cannot go into slot {2}", id,
                                          record, index));
}

void BattleWindow::FloorUpgradeCheck(const MsgArgs& args) {
    if (args.size() < 2) return;
    FloorUpgradeCheck(std::any_cast<BuildType>(args[0]), std::any_cast<int32_t>(args[1]));
}

void BattleWindow::FloorUpgradeCheck(BuildType kind, int32_t level) {
    if (level == kTopFloorLevel) return;
    for (auto& [index, slot] : orderDic)
        if (slot->addOrderState == AddOrderState::InUse && static_cast<int32_t>(slot->needType) == static_cast<int32_t>(kind) &&
            slot->refOrder && slot->refOrder->level == level / 5 + 1)
            slot->isFinish(false);
}
