// The player bot: twenty game minutes of a new game through the program's --autoplay, the tutorial
// played by merging through the headless commands only, and the strategy's reading of the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BotStrategy.h"
#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "support/ProgramTest.h"

using nlohmann::json;
using test::ProgramTest;

namespace {

// The CSV report's rows as field name → text (the bot's own fields hold no comma inside quotes
// other than in the quoted lists, which this reader keeps whole).
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            fields.push_back(field);
            field.clear();
            lines.push_back(fields);
            fields.clear();
        } else {
            field += c;
        }
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < lines[0].size() && k < lines[r].size(); ++k) row[lines[0][k]] = lines[r][k];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// Twenty game minutes from a new game, fast-forwarded: a line a minute on standard output and in
// the CSV, coins within 90 seconds, never two minutes without a purchase or an order, and the
// purchases the first half hour is for: the first four floors, the second shaft's or the chain's
// levels, floor levels, and the second order slot's player level.
TEST_F(ProgramTest, TwentyGameMinutesOfTheBotBuyWhatTheFirstTargetsAskFor) {
    const auto report = dir_ / "report.csv";
    Result play = RunProgram("--autoplay 1200 --fps 5 --report '" + report.string() + "'");
    ASSERT_EQ(play.status, 0) << play.err;
    const auto rows = ReadCsv(Read(report));
    ASSERT_GE(rows.size(), 19u);
    ASSERT_LE(rows.size(), 21u);
    std::istringstream lines(play.out);
    std::string line;
    std::size_t printed = 0;
    while (std::getline(lines, line)) printed += line.find(" coins ") != std::string::npos;
    EXPECT_EQ(printed, rows.size()) << play.out;
    EXPECT_EQ(play.out.rfind("0:01:", 0), 0u) << play.out;

    std::set<std::string> bought;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.at("time_s"));
        // One line a game minute, however long the bot's actions of that minute took.
        EXPECT_NEAR(std::stod(row.at("time_s")), 60.0 * static_cast<double>(i + 1), 30);
        EXPECT_LE(std::stod(row.at("wait_max_s")), 120);
        std::istringstream items(row.at("bought"));
        std::string item;
        while (std::getline(items, item, ';')) bought.insert(item.substr(item.find_first_not_of(' ')));
    }
    ASSERT_FALSE(rows.front().at("first_coins_s").empty());
    EXPECT_LE(std::stod(rows.front().at("first_coins_s")), 90);
    for (const char* floor : {"Sword floor", "Axe floor", "Shield floor", "Dagger floor"})
        EXPECT_EQ(bought.count(floor), 1u) << floor;
    auto any = [&](const std::string& prefix) {
        for (const std::string& b : bought)
            if (b.rfind(prefix, 0) == 0) return true;
        return false;
    };
    for (const char* level : {"Forging-Sword level", "Forging-Axe level", "Mine-0 level", "Carriage level", "Furnace level"})
        EXPECT_TRUE(any(level)) << level;
    EXPECT_GE(std::stoi(rows.back().at("level")), 3);
    EXPECT_GE(std::stoi(rows.back().at("orders_accepted")), 5);
    EXPECT_GE(std::stod(rows.back().at("coins_per_min")), 100);
}

// A game hour fast-forwarded at the coarse step keeps the board merging: a held weapon's body
// stays where it rests, so a drag that merges nothing leaves no image apart from its body to block
// later picks (before, the bot's orders stalled at about 24 in the hour; at 60 frames a second
// it takes about 85).
TEST_F(ProgramTest, AFastForwardedHourOfTheBotKeepsTheOrdersComing) {
    const auto report = dir_ / "report.csv";
    Result play = RunProgram("--autoplay 3600 --fps 5 --report '" + report.string() + "'");
    ASSERT_EQ(play.status, 0) << play.err;
    const auto rows = ReadCsv(Read(report));
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(std::stoi(rows.back().at("orders_accepted")), 40);
    EXPECT_GE(std::stoi(rows.back().at("level")), 6);
}

TEST_F(ProgramTest, AutoplayOptionsAreCheckedAndTheReportMustBeWritable) {
    struct Case {
        std::string args, error;
    } cases[] = {
        {"--autoplay 0", "bad number of seconds for --autoplay: 0"},
        {"--autoplay soon", "bad number of seconds for --autoplay: soon"},
        {"--autoplay 9999999", "bad number of seconds for --autoplay: 9999999"},
        {"--report r.csv", "--report FILE needs --autoplay S"},
        {"--autoplay 60 --script x.txt", "--autoplay plays by itself and reads no --script"},
        {"--autoplay 60 --report /nonexistent/dir/r.csv", "cannot write the report file \"/nonexistent/dir/r.csv\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunProgram(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

namespace {

// The real game in this process; the bot's senses are the driver's commands, recorded.
class BotTest : public ::testing::Test {
protected:
    class Recorder : public BotSenses {
    public:
        explicit Recorder(HeadlessDriver& driver) : driver_(driver) {}
        json State() override { return json::parse(Report("state")); }
        std::optional<json> Inspect(const std::string& path) override {
            const std::string out = Report("inspect \"" + path + "\"");
            return out.empty() ? std::nullopt : std::optional<json>(json::parse(out));
        }
        bool Do(const std::string& command) override {
            commands.push_back(command);
            std::ostringstream out;
            std::string error;
            return driver_.Execute(command, out, error);
        }
        std::vector<std::string> commands;

    private:
        std::string Report(const std::string& command) {
            std::ostringstream out;
            std::string error;
            return driver_.Execute(command, out, error) ? out.str() : std::string();
        }
        HeadlessDriver& driver_;
    };

    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
        options.headless = true;
        options.fps = 5;
        std::string error;
        ASSERT_TRUE(Game::Boot(options, engine::PreferenceStore::OpenMemory(), error)) << error;
        driver = std::make_unique<HeadlessDriver>(options);
        senses = std::make_unique<Recorder>(*driver);
    }
    void TearDown() override { engine::ResetWorld(); }

    Options options;
    std::unique_ptr<HeadlessDriver> driver;
    std::unique_ptr<Recorder> senses;
};

}  // namespace

// A new game: the bot buys the sword floor at its sign, takes the tutorial's order 100 from the
// first slot, raises the strip and merges the two swords with the pointer, closes the reward and
// goes on, all through input commands; the tutorial ends with the order's experience paid.
TEST_F(BotTest, TheBotPlaysTheTutorialByMergingThroughTheInputsOnly) {
    BotStrategy bot(options.screenWidth, options.screenHeight);
    json s;
    for (int look = 0; look < 24; ++look) {
        bot.Play(*senses, 0);
        ASSERT_TRUE(senses->Do("run 5"));
        s = senses->State();
        if (!s["isOnTeach"].get<bool>()) break;
    }
    EXPECT_FALSE(s["isOnTeach"].get<bool>());
    EXPECT_GE(s["exp"].get<double>() + 79 * (s["level"].get<int>() - 1), 20);
    EXPECT_GE(bot.tally().merges, 1);
    EXPECT_GE(bot.tally().ordersAccepted, 1);
    EXPECT_EQ(s["floors"][0]["floorType"], "Sword");
    const std::set<std::string> inputs = {"tap", "click", "drag", "pointer", "touch", "run", "frames", "key"};
    bool pressedTheBoard = false, tookOrder100 = false;
    for (const std::string& c : senses->commands) {
        const std::string verb = c.substr(0, c.find(' '));
        EXPECT_EQ(inputs.count(verb), 1u) << c;
        pressedTheBoard |= c.rfind("pointer down", 0) == 0;
        tookOrder100 |= c.find("Win_OrderWindow/Root/background/Order/") != std::string::npos;
    }
    EXPECT_TRUE(pressedTheBoard);
    EXPECT_TRUE(tookOrder100);
}

// The strategy sees the game only through its senses: its source includes no game header.
TEST(BotStrategySource, IncludesNothingOfTheGame) {
    std::ifstream source(std::string(FORGEWORKS_SOURCE_DIR) + "/app/BotStrategy.cpp");
    ASSERT_TRUE(source);
    std::string line;
    while (std::getline(source, line)) {
        if (line.rfind("#include \"", 0) != 0) continue;
        EXPECT_EQ(line, "#include \"app/BotStrategy.h\"");
    }
}

TEST(BotStrategy, ReadsCoinTextsInTheGamesShortForm) {
    const std::pair<const char*, double> cases[] = {{"950", 950}, {"2.5K", 2500}, {"40K", 40000}, {"1.25M", 1.25e6},
                                                    {"3B", 3e9}, {"2T", 2e12}, {"1aa", 1e15}, {"1ab", 1e18}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(*BotStrategy::ParseCoinText(text), value) << text;
    for (const char* bad : {"", "K", "Max", "12q"}) EXPECT_FALSE(BotStrategy::ParseCoinText(bad)) << bad;
}

// The stage where goods stay piled up decides; with no pile the ore is short.
TEST(BotStrategy, TheBottleneckIsWhereTheGoodsStayPiled) {
    using W = BotStrategy::Watch;
    struct Case {
        const char* name;
        W watch;
        const char* expect;
    };
    W calm;
    W furnace = calm;
    furnace.furnaceLow = 60;
    W floors = calm;
    floors.floorLow = {{"Sword", 3}, {"Axe", 30}};
    W both = floors;
    both.furnaceLow = 40;  // 2 × a furnace pile against 3.75 × a floor pile
    W boxes = calm;
    boxes.boxWait = 200;
    W full = calm;
    full.carriageFull = true;
    W waiting = calm;
    waiting.minerWaitShare = 0.5;
    W fewWaits = calm;
    fewWaits.minerWaitShare = 0.2;
    const Case cases[] = {
        {"nothing piles", calm, "Mine"},
        {"ore stays at the furnace", furnace, "Meltingfurnace"},
        {"ingots stay at a floor", floors, "Axe"},
        {"the larger pile", both, "Axe"},
        {"a box waits for the carriage", boxes, "Carriage"},
        {"the carriage leaves full", full, "Carriage"},
        {"miners stand by for carts", waiting, "Minecar"},
        {"a miner waits now and then", fewWaits, "Mine"},
    };
    for (const Case& c : cases) EXPECT_EQ(BotStrategy::Bottleneck(c.watch), c.expect) << c.name;
}
