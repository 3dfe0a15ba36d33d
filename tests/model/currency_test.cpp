#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "model/CurrencyMgr.h"

using engine::Log;
using engine::LogLevel;

namespace {

// Records the arguments of every CoinChange and GoldChange post.
struct Listener {
    std::vector<double> coins;
    std::vector<std::pair<int, int>> gold;
    void OnCoin(const MsgArgs& args) { coins.push_back(std::any_cast<double>(args.at(0))); }
    void OnGold(const MsgArgs& args) {
        gold.emplace_back(std::any_cast<int>(args.at(0)), std::any_cast<int>(args.at(1)));
    }
    Listener() {
        Send::RegisterMsg(SendType::CoinChange, {this, &Listener::OnCoin});
        Send::RegisterMsg(SendType::GoldChange, {this, &Listener::OnGold});
    }
};

class CurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        currency = &CurrencyMgr::Instance();
    }
    CurrencyMgr* currency = nullptr;
};

TEST_F(CurrencyTest, FreshStoreStartsWithNothingAndWritesNothing) {
    Listener listener;
    currency->Init();
    EXPECT_EQ(currency->Coin(), 0.0);
    EXPECT_EQ(currency->Gold(), 0);
    EXPECT_FALSE(LocalSave::HasKey("Coin"));
    EXPECT_FALSE(LocalSave::HasKey("Gold"));
    EXPECT_TRUE(listener.coins.empty());
    currency->SetCoin(currency->Coin() + 5);
    EXPECT_EQ(LocalSave::GetString("Coin", ""), "5");
    EXPECT_EQ(listener.coins, std::vector<double>{5.0});
}

// The saved text keeps 15 significant digits, so every amount the game shows survives a restart.
// An amount outside 0 to 2^53 (only a damaged save holds one) reads back brought into range.
TEST_F(CurrencyTest, CoinsSurviveARestart) {
    struct Case {
        double amount;
        const char* text;
        double read = amount;
    };
    const Case cases[] = {
        {12.5, "12.5"},
        {3, "3"},
        {12345678901234.0, "12345678901234"},
        {1234567.8901234, "1234567.8901234"},
        {1.5e16, "1.5E+16", CurrencyMgr::MAX_COIN},
        {1e15, "1E+15"},
        {999999999999999.0, "999999999999999"},
        {0.1 + 0.2, "0.3"},
        {-40, "-40", 0},
    };
    for (const Case& c : cases) {
        currency->SetCoin(c.amount);
        EXPECT_EQ(LocalSave::GetString("Coin", ""), c.text);
        currency->Init();  // reads the stored text back, as a restart does
        if (c.amount == 0.1 + 0.2)
            EXPECT_EQ(currency->Coin(), 0.3);  // further digits are rounded away
        else
            EXPECT_EQ(currency->Coin(), c.read) << c.text;
    }
}

TEST_F(CurrencyTest, EverySetPostsTheNewAmount) {
    Listener listener;
    currency->SetCoin(40);
    currency->SetCoin(40);
    EXPECT_EQ(listener.coins, (std::vector<double>{40.0, 40.0}));
}

TEST_F(CurrencyTest, GoldChangePostsTheDifferenceAndTheNewGold) {
    Listener listener;
    currency->SetGold(10);
    currency->SetGold(7);
    ASSERT_EQ(listener.gold.size(), 2u);
    EXPECT_EQ(listener.gold[0], std::make_pair(10, 10));
    EXPECT_EQ(listener.gold[1], std::make_pair(-3, 7));
    EXPECT_EQ(LocalSave::GetInt("Gold", 0), 7);
    currency->Init();
    EXPECT_EQ(currency->Gold(), 7);
}

TEST_F(CurrencyTest, DamagedCoinTextIsKeptAndTheGameStartsWithNoCoins) {
    LocalSave::SetString("Coin", "12abc");
    LocalSave::SetInt("Gold", 4);
    Listener listener;
    currency->Init();
    EXPECT_EQ(currency->Coin(), 0.0);
    EXPECT_EQ(currency->Gold(), 4);
    EXPECT_EQ(LocalSave::GetString("Coin.damaged", ""), "12abc");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "\"Coin\" is not a number: \"12abc\""));
    EXPECT_TRUE(listener.coins.empty());
    // The damaged text stays where it was until the first coin change replaces it.
    EXPECT_EQ(LocalSave::GetString("Coin", ""), "12abc");
    currency->SetCoin(8);
    EXPECT_EQ(LocalSave::GetString("Coin", ""), "8");
    EXPECT_EQ(LocalSave::GetString("Coin.damaged", ""), "12abc");
}

// Coins that are no amount at all (infinite, not a number, text of any length and any bytes) are
// kept aside whole; the game starts with none, and the message quotes at most 200 characters with
// control bytes escaped, so a damaged file cannot flood or steer the terminal.
TEST_F(CurrencyTest, CoinsThatAreNoAmountAreKeptAsideAndQuotedShortly) {
    const std::string huge = "\x1b[2J" + std::string(10 << 20, '7') + "x";
    struct Case {
        engine::PrefValue saved;
        const char* kept;    // Coin.damaged
        std::string quoted;  // in the message
    };
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), "Infinity", "\"Infinity\""},
        {std::string("inf"), "inf", "\"inf\""},
        {std::string("1e400"), "1e400", "\"1e400\""},
        {huge, nullptr, "\"\\x1B[2J" + std::string(196, '7') + "\"\u2026 (10485765 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        engine::ResetWorld();
        Log::SetEcho(false);
        auto& store = engine::PreferenceStore::Current();
        if (auto* f = std::get_if<float>(&c.saved)) store.SetFloat("Coin", *f);
        else store.SetString("Coin", std::get<std::string>(c.saved));
        CurrencyMgr::Instance().Init();
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), 0.0);
        EXPECT_EQ(LocalSave::GetString("Coin.damaged", ""), c.kept ? std::string(c.kept) : huge);
        ASSERT_EQ(Log::Count(LogLevel::Error), 1u);
        const std::string& line = Log::Lines().back().text;
        EXPECT_NE(line.find("is not a number: " + c.quoted + ";"), std::string::npos) << line.substr(0, 300);
        EXPECT_LT(line.size(), 1000u);
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
    }
}

TEST_F(CurrencyTest, CoinsStoredAsANumberAreStillRead) {
    LocalSave::SetInt("Coin", 250);
    currency->Init();
    EXPECT_EQ(currency->Coin(), 250.0);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "holds a number"));
    EXPECT_FALSE(LocalSave::HasKey("Coin.damaged"));
}

}  // namespace
