#pragma once
#include <cstdint>

#include "engine/Enum.h"

// Message kinds of the bus. The comment on each gives its boxed arguments, by position.
enum class SendType : int32_t {
    TimeUpdate = 1,           // —
    LoadingProgress = 2,      // 0: float progress
    SignChane = 3,            // —
    GradeChange = 4,          // two int
    ExpChange = 5,            // three int
    GoldChange = 6,           // 0: int change (new − old), 1: int new gold
    ScoreChange = 7,          // two int
    RoleChange = 8,           // —
    SignDayChange = 9,        // one int
    TryUnLockItem = 10,       // 0: int item id
    UnLockItemSuccess = 11,   // one int
    UseItemChange = 12,       // one int
    TaskComplete = 13,        // 0: int task id
    TaskValueChange = 14,     // task kind and value
    OnGameStart = 15,         // —
    OnFloorUnlock = 16,       // —
    OnFloorUpgrade = 17,      // 0: int floor number (FloorType value 0–4, −1 for other kinds)
    CoinChange = 18,          // 0: double new coin amount
    FloorEarnCoin = 19,       // 0: int FloorId, 1: int gain truncated toward zero
    AddEXP = 20,              // 0: float experience
    OnOrderOpen = 21,         // —
    FreshAddOrder = 22,       // 0: int orderID, 1: int slot index, 2: std::string slot record
    OnOrderAccept = 23,       // —
    OnOtherWindowClose = 24,  // —
    ChangeMoney = 25,         // —
    OnEfficiencyUpgrade = 26, // 0: BuildType kind, 1: int building index
    GetWeapon = 27,           // 0: FloorType kind, 1: int tier 0–3
    FinishCheck = 28,         // 0: FloorType kind, 1: int weapon level
    SetData = 29,             // —
    PlayFX = 30,              // 0: std::string "Coin" or "EXP", 1: engine::Vec3 world position
    FloorUpgradeCheck = 31,   // 0: BuildType floor kind, 1: int new level
    GetCoin = 32,             // —
};

FW_ENUM_NAMES(SendType, {SendType::TimeUpdate, "TimeUpdate"}, {SendType::LoadingProgress, "LoadingProgress"},
              {SendType::SignChane, "SignChane"}, {SendType::GradeChange, "GradeChange"},
              {SendType::ExpChange, "ExpChange"}, {SendType::GoldChange, "GoldChange"},
              {SendType::ScoreChange, "ScoreChange"}, {SendType::RoleChange, "RoleChange"},
              {SendType::SignDayChange, "SignDayChange"}, {SendType::TryUnLockItem, "TryUnLockItem"},
              {SendType::UnLockItemSuccess, "UnLockItemSuccess"}, {SendType::UseItemChange, "UseItemChange"},
              {SendType::TaskComplete, "TaskComplete"}, {SendType::TaskValueChange, "TaskValueChange"},
              {SendType::OnGameStart, "OnGameStart"}, {SendType::OnFloorUnlock, "OnFloorUnlock"},
              {SendType::OnFloorUpgrade, "OnFloorUpgrade"}, {SendType::CoinChange, "CoinChange"},
              {SendType::FloorEarnCoin, "FloorEarnCoin"}, {SendType::AddEXP, "AddEXP"},
              {SendType::OnOrderOpen, "OnOrderOpen"}, {SendType::FreshAddOrder, "FreshAddOrder"},
              {SendType::OnOrderAccept, "OnOrderAccept"}, {SendType::OnOtherWindowClose, "OnOtherWindowClose"},
              {SendType::ChangeMoney, "ChangeMoney"}, {SendType::OnEfficiencyUpgrade, "OnEfficiencyUpgrade"},
              {SendType::GetWeapon, "GetWeapon"}, {SendType::FinishCheck, "FinishCheck"},
              {SendType::SetData, "SetData"}, {SendType::PlayFX, "PlayFX"},
              {SendType::FloorUpgradeCheck, "FloorUpgradeCheck"}, {SendType::GetCoin, "GetCoin"});
