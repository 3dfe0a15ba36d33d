/*
 * Keeps the coin and gold totals in memory and passes each change on to the save and the message
 * bus. Init fills both totals from the store and posts nothing, so it has to run before anything
 * relies on them. Afterwards, coin changes go through SetCoin, including the leftover payments,
 * which are also summed until someone collects that sum.
 */
#include "model/CurrencyMgr.h"

#include <cmath>
#include <limits>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/store/PreferenceStore.h"
#include "framework/LocalSave.h"
#include "framework/NumberText.h"
#include "framework/Persist.h"
#include "framework/Send.h"

std::string CurrencyMgr::CoinText(double amount) {
    return engine::FormatGeneral(amount, 15);
}

bool CurrencyMgr::ParseCoinText(std::string_view text, double& amount) {
    return NumberText::TryParseDouble(text, amount);
}

void CurrencyMgr::SetCoin(double value) {
    // The field and the save are updated before the message goes out, so a handler that reads
    // Coin() already gets the new amount.
    m_Coin = value;
    LocalSave::SetString(COIN, CoinText(m_Coin));
    Send::SendMsg(SendType::CoinChange, {m_Coin});
}

void CurrencyMgr::PayLeftover(double amount) {
    leftover_ += amount;
    SetCoin(m_Coin + amount);
}

double CurrencyMgr::TakeLeftover() {
    const double paid = leftover_;
    leftover_ = 0;
    return paid;
}

void CurrencyMgr::SetGold(int32_t value) {
    const int32_t old = m_gold;
    Persist(GOLD, m_gold, value);
    // The subtraction runs in 64 bits because the difference of two 32-bit values may not fit in
    // 32.
    const auto change = static_cast<int32_t>(static_cast<int64_t>(value) - old);
    Send::SendMsg(SendType::GoldChange, {change, value});
}

void CurrencyMgr::Init() {
    m_gold = SavedInt(GOLD, 0, 0, kSavedCountCap);
    m_Coin = 0;
    const auto& store = engine::PreferenceStore::Current();
    const auto type = store.TypeOf(COIN);
    if (!type) return;
    std::string text;
    double amount = 0;
    if (*type != engine::PrefType::String) {
        // Only ever written as text; a number of another type still says how many coins there are.
        amount = *type == engine::PrefType::Int ? static_cast<double>(store.GetInt(COIN).value_or(0))
                                                : static_cast<double>(store.GetFloat(COIN).value_or(0));
        text = CoinText(amount);
        if (std::isfinite(amount))
            engine::Log::Warning(engine::Format("CurrencyMgr: \"{0}\" holds a number, not its text; read {1} coins",
                                                COIN, text));
    } else {
        text = LocalSave::GetString(COIN, "0");
        // NaN sends unreadable text down the same path as a number that is not finite: logged,
        // kept, 0 coins.
        if (!ParseCoinText(text, amount)) amount = std::numeric_limits<double>::quiet_NaN();
    }
    if (std::isfinite(amount)) {
        m_Coin = SavedNumber(COIN, amount, 0, 0, MAX_COIN);
        // A changed amount means the saved one was out of range: "-5" gives 0 coins, and "-5"
        // itself is kept.
        if (m_Coin != amount) LocalSave::SetString(COIN_DAMAGED, text);
        return;
    }
    // The text may be anything a damaged file holds: it is quoted shortened and escaped.
    engine::Log::Error(engine::Format(
        "CurrencyMgr: the saved \"{0}\" is not a number: {1}; it is kept under \"{2}\" and the game starts "
        "with 0 coins",
        COIN, engine::QuoteForMessage(text), COIN_DAMAGED));
    LocalSave::SetString(COIN_DAMAGED, text);
}
