#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Singleton.h"

// The player's coins (the currency of the whole game, fractions allowed) and gold. Both are saved
// on every change; every coin change is posted as CoinChange so prices and arrows can refresh.
class CurrencyMgr : public Singleton<CurrencyMgr> {
public:
    static constexpr std::string_view GOLD = "Gold";
    static constexpr std::string_view COIN = "Coin";
    // Where a coin text that is not a number is kept, so a damaged save can still be mended by hand.
    static constexpr std::string_view COIN_DAMAGED = "Coin.damaged";
    // The most coins a save may hold: 2^53, the largest amount at which every whole coin still
    // counts (a double adds 1 to it exactly). More is logged and read as this.
    static constexpr double MAX_COIN = 9007199254740992.0;

    double Coin() const { return m_Coin; }
    // Stores the amount as text under "Coin" and posts CoinChange with the new amount (a double),
    // even when the amount is unchanged. No bounds: spenders check the price first.
    void SetCoin(double value);
    int32_t Gold() const { return m_gold; }
    // Stores the gold under "Gold" and posts GoldChange with (new - old, new) as two ints.
    void SetGold(int32_t value);

    // Pays coins left over from the last run (in the floors' boxes, on the carriage) as the game
    // starts: added to the coins as SetCoin does, and counted, so the main screen can say once how
    // many arrived.
    void PayLeftover(double amount);
    // The coins paid by PayLeftover since the last call; the count starts again from 0.
    double TakeLeftover();

    // Reads both from the store (0 when missing) without writing back or posting. A coin text that
    // is not a finite number is logged, kept under "Coin.damaged", and the game starts with 0 coins;
    // an amount below 0 or above MAX_COIN is logged, kept the same way and brought into range (gold
    // by the reading rule of Persist.h, within 0 to the count cap).
    void Init();
    void Clear() {}

    // The saved form of a coin amount: up to 15 significant digits, exponent form from 1E+15 on.
    static std::string CoinText(double amount);
    // Reads a saved coin text; false when it is not a finite number.
    static bool ParseCoinText(std::string_view text, double& amount);

private:
    friend class Singleton<CurrencyMgr>;
    CurrencyMgr() = default;

    int32_t m_gold = 0;
    double m_Coin = 0;
    double leftover_ = 0;
};
