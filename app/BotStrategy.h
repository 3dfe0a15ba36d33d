#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What a player can see and do, and nothing more: the headless driver's reports (`state`,
// `inspect`) and its input commands (tap, click, drag, pointer, run). The bot plays through this.
class BotSenses {
public:
    virtual ~BotSenses() = default;
    // The `state` report.
    virtual nlohmann::json State() = 0;
    // The `inspect` report of the object at `path`, or nullopt when there is none.
    virtual std::optional<nlohmann::json> Inspect(const std::string& path) = 0;
    // One command line; false when the driver refused it.
    virtual bool Do(const std::string& command) = 0;
};

// How the bot plays, as a sensible person would: it buys the next floor or shaft once it can
// afford it (and saves for it when it is near), otherwise upgrades the stage of the chain where the
// goods pile up, takes every order a free slot offers, raises the strip to merge pairs toward the
// orders and lowers it again. Buildings are tapped where they show on the screen; one that lies
// off the screen is brought into view by dragging the factory.
class BotStrategy {
public:
    // Counts what the bot did since the game began (or since the bot took over a saved game).
    struct Tally {
        double spent = 0;          // coins paid for floors, shafts and levels
        int purchases = 0;
        int ordersAccepted = 0;
        int merges = 0;
    };

    BotStrategy(int screenWidth, int screenHeight) : width_(screenWidth), height_(screenHeight) {}

    // One look at the game and what the player does about it; returns what was bought ("Axe floor",
    // "Mine-1 level 3", …) in the order bought. `income` is the player's recent coins per second.
    std::vector<std::string> Play(BotSenses& game, double income);
    const Tally& tally() const { return tally_; }

    // A coin text of the game's short form ("950", "2.5K", "1.2aa") as a number; nullopt when it is none.
    static std::optional<double> ParseCoinText(const std::string& text);
    // What the player has seen of the chain over the last minute of looks. A pile counts only if
    // it stays: the minecar train tips its load at once, so the furnace's stock jumps and drains.
    struct Watch {
        double boxWait = 0;                       // seconds the fullest box has waited for the carriage
        bool carriageFull = false;                // the carriage left a floor full
        double furnaceLow = 0;                    // the least ore in front of the furnace
        std::map<std::string, double> floorLow;   // per floor kind, the fewest ingots in front of it
        double minerWaitShare = 0;                // share of looks with a miner standing by for a cart
    };
    // The building whose next level the chain needs most: "Carriage", "Meltingfurnace", "Minecar",
    // "Mine", or a floor kind ("Sword" …).
    static std::string Bottleneck(const Watch& watch);

private:
    // A building the bot can tap: its scene path and how the upgrade panel names its row.
    struct Building {
        std::string path;
        std::string kind;  // the row's buildType
        int index = 0;     // the shaft, for mine shafts
    };

    // Adds one look to what the player remembers of the last minute.
    void Observe(const nlohmann::json& state);
    void CloseStrayWindows(BotSenses& game, const nlohmann::json& state);
    void TakeOrders(BotSenses& game, const nlohmann::json& state);
    void Merge(BotSenses& game, nlohmann::json state);
    // Buys what a sign offers; returns the purchase's name, or nullopt.
    std::optional<std::string> BuySign(BotSenses& game, const nlohmann::json& state, double income, bool& saving);
    std::vector<std::string> Upgrade(BotSenses& game, const nlohmann::json& state, bool saving);
    std::optional<Building> Target(const nlohmann::json& state, const std::string& kind) const;

    // Pans the factory until the object at `path` stands in the clear middle of the screen.
    bool BringIntoView(BotSenses& game, const std::string& path);
    bool InClearView(double x, double y) const;
    bool Shown(BotSenses& game, const std::string& path);
    // Taps a sign's button after bringing it into view; true when the coins went down.
    bool TapToBuy(BotSenses& game, const std::string& path, double& paid);
    void SetStrip(BotSenses& game, bool up);

    int width_, height_;
    Tally tally_;
    // Prices the player has seen, by building ("Mine1", "Sword" …), and coins at a refused sign.
    std::map<std::string, double> price_;
    std::map<std::string, double> refusedAt_;
    // Per floor: the coins its box held at the last look, and when the carriage last emptied it.
    std::map<std::string, std::pair<double, double>> boxes_;
    std::vector<nlohmann::json> seen_;  // the last minute of looks (their chain parts)
    Watch watch_;
    // After buying more ore the player watches a minute before buying more again.
    double supplyWatchUntil_ = 0;
    // The scene path of each floor, by the kind its building is tagged with.
    std::map<std::string, std::string> floorPaths_;
};
