/*
 * Plays the game by sending text commands to the headless driver and reading its JSON reports. Run
 * loops over the same steps: the strategy acts, the state is read again, the minute's peaks are
 * gathered, and the game is advanced a few seconds. At the minute marks it writes a progress line
 * and, if asked, a CSV row, and the income measured there feeds the strategy's later buying. A
 * stop request only sets a flag shared by the whole process, which the loop polls.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/HeadlessDriver.h"

using nlohmann::json;

namespace {

// Nothing here clears it, so a Run started after a stop request ends before its first look.
std::atomic<bool> g_stop{false};

// The bot's senses are the driver's commands: what `state` and `inspect` print, and the input
// commands a script would give.
class DriverSenses : public BotSenses {
public:
    explicit DriverSenses(HeadlessDriver& driver) : driver_(driver) {}
    json State() override {
        // A failed report becomes an empty object, which Run recognizes by its lack of "time".
        auto j = Report("state");
        return j ? *j : json::object();
    }
    std::optional<json> Inspect(const std::string& path) override { return Report("inspect \"" + path + "\""); }
    bool Do(const std::string& command) override {
        std::ostringstream out;
        std::string error;
        return driver_.Execute(command, out, error);
    }

private:
    // A refused command and output that is not JSON both come back as nullopt, so callers need no
    // exception handling for either.
    std::optional<json> Report(const std::string& command) {
        std::ostringstream out;
        std::string error;
        if (!driver_.Execute(command, out, error)) return std::nullopt;
        try {
            return json::parse(out.str());
        } catch (const json::exception&) {
            return std::nullopt;
        }
    }
    HeadlessDriver& driver_;
};

std::string Clock(double seconds) {
    // Rounded before it is split, so the parts agree: 3725.4 becomes 3725 and prints as 1:02:05.
    const long long s = std::llround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : separator) + s;
    return out;
}

// Every building's level, "Sword 3; Axe 1; …; Mine-0 2; Minecar 2; Meltingfurnace 1; Carriage 1".
std::string Levels(const json& s) {
    // The state is const here, and a const lookup cannot add a missing key, so floors, mines,
    // minecar, furnace and carriage must all be present.
    std::vector<std::string> parts;
    for (const json& f : s["floors"]) parts.push_back(f.value("floorType", "?") + " " + std::to_string(f.value("level", 0)));
    for (const json& m : s["mines"])
        parts.push_back("Mine-" + std::to_string(m.value("index", 0)) + " " + std::to_string(m.value("level", 0)));
    parts.push_back("Minecar " + std::to_string(s["minecar"].value("level", 0)));
    parts.push_back("Meltingfurnace " + std::to_string(s["furnace"].value("level", 0)));
    parts.push_back("Carriage " + std::to_string(s["carriage"].value("level", 0)));
    return Join(parts, "; ");
}

std::string CsvField(const std::string& text) {
    std::string out = "\"";
    // A quote inside a quoted CSV field is written twice, so a"b becomes "a""b".
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

Autoplay::Autoplay(HeadlessDriver& driver, int screenWidth, int screenHeight)
    : driver_(driver), strategy_(screenWidth, screenHeight) {}

void Autoplay::RequestStop() { g_stop = true; }

const char* Autoplay::ReportHeader() {
    // The columns must keep the order in which Run joins its pieces: five numbers, bought, seven
    // numbers, first coins, levels.
    return "time_s,coins,coins_per_min,level,floors,bought,furnace_stock,floor_ingots_max,box_coins_max,"
           "box_wait_max_s,orders_accepted,purchases,wait_max_s,first_coins_s,levels";
}

int Autoplay::Run(double seconds, bool paced, std::ostream& out, std::ostream* report, std::ostream& err) {
    DriverSenses game(driver_);
    json s = game.State();
    if (!s.contains("time")) {
        err << "forgeworks: autoplay: the game's state cannot be read\n";
        return 2;
    }
    if (report) *report << ReportHeader() << '\n' << std::flush;
    // Times are counted from here, so a game loaded at 5000 s still begins its report at zero.
    const double start = s["time"];
    const auto wallStart = std::chrono::steady_clock::now();
    double lastLine = 0, nextLine = 60, coinsAtLine = s.value("coin", 0.0), spentAtLine = 0, income = 0;
    std::vector<std::string> bought;
    // The longest the player went without buying or taking an order, and when coins first came.
    double lastEvent = 0, waitMax = 0, firstCoins = -1;
    int events = 0;
    const double coinsAtStart = s.value("coin", 0.0);
    // The minute's highest stocks, and when each floor's box was last emptied by the carriage.
    double furnaceMax = 0, ingotsMax = 0, boxMax = 0, boxWaitMax = 0;
    std::map<std::string, std::pair<double, double>> boxes;  // floor → (coins seen, emptied at)
    for (;;) {
        const double now = s.value("time", start) - start;
        if (now >= seconds || g_stop) break;
        for (std::string& b : strategy_.Play(game, income)) bought.push_back(std::move(b));
        s = game.State();
        // Measured anew because the strategy's own commands can run game time, which leaves t
        // later than now.
        const double t = s.value("time", start) - start;
        const BotStrategy::Tally& tally = strategy_.tally();
        // Both counts are running totals, so a changed sum means a purchase or an accepted order;
        // merges do not end a wait.
        if (tally.purchases + tally.ordersAccepted != events) {
            events = tally.purchases + tally.ordersAccepted;
            lastEvent = t;
        }
        waitMax = std::max(waitMax, t - lastEvent);
        // Spending is added back so that coins spent at once still count: from 100, holding 45
        // after paying 60 makes 105.
        if (firstCoins < 0 && s.value("coin", 0.0) + tally.spent > coinsAtStart) firstCoins = t;
        furnaceMax = std::max(furnaceMax, s["furnace"].value("num", 0.0));
        for (const json& f : s["floors"]) {
            ingotsMax = std::max(ingotsMax, f.value("getnum", 0.0));
            const double coins = f.value("curCoin", 0.0);
            boxMax = std::max(boxMax, coins);
            auto [it, fresh] = boxes.try_emplace(f.value("floorType", "?"), coins, t);
            // A drop in coins means the box was emptied, even if new coins have already landed in
            // it. An empty box has nothing waiting, so its clock restarts too.
            if (coins < it->second.first || coins == 0) it->second.second = t;
            it->second.first = coins;
            boxWaitMax = std::max(boxWaitMax, t - it->second.second);
        }
        if (t >= nextLine - 1e-6) {
            const double coins = s.value("coin", 0.0);
            const double spent = strategy_.tally().spent;
            // Purchases are added back: going from 500 to 300 coins with 350 spent is 150 earned,
            // or 2.5 a second over 60 s.
            const double earned = coins - coinsAtLine + spent - spentAtLine;
            income = std::max(0.0, earned / (t - lastLine));
            const double perMinute = income * 60;
            const int level = s.value("level", 1);
            const std::size_t floors = s["floors"].size();
            char numbers[160];
            std::snprintf(numbers, sizeof numbers, "  coins %.0f  %.0f/min  level %d  floors %zu", coins, perMinute, level,
                          floors);
            out << Clock(t) << numbers << (bought.empty() ? "" : "  bought: " + Join(bought, ", ")) << '\n' << std::flush;
            if (report) {
                char row[320];
                std::snprintf(row, sizeof row, "%.1f,%.0f,%.1f,%d,%zu,", t, coins, perMinute, level, floors);
                char stocks[200];
                std::snprintf(stocks, sizeof stocks, ",%.0f,%.0f,%.0f,%.0f,%d,%d,%.0f,", furnaceMax, ingotsMax, boxMax, boxWaitMax,
                              tally.ordersAccepted, tally.purchases, waitMax);
                // Left blank until coins come, to keep "not yet" apart from zero seconds.
                const std::string first = firstCoins < 0 ? "" : std::to_string(std::lround(firstCoins));
                *report << row << CsvField(Join(bought, "; ")) << stocks << first << ',' << CsvField(Levels(s)) << '\n' << std::flush;
            }
            bought.clear();
            lastLine = t;
            // On the minute marks; a long action that ran past one does not shift the ones after.
            while (nextLine <= t + 1e-6) nextLine += 60;
            coinsAtLine = coins;
            spentAtLine = spent;
            // Only the peaks restart. The times of the last event and last emptying stay, so a
            // wait that spans a mark keeps its full length in the next row.
            furnaceMax = ingotsMax = boxMax = boxWaitMax = waitMax = 0;
        }
        // Up to the next look, or the next progress line, whichever comes first.
        // At least a second, so that a step never rounds down to no frame at all.
        const double step = std::max(1.0, std::min({kLookSeconds, nextLine - t, seconds - t}));
        // A refused run ends the play, and Run still returns 0; 2 is kept for an unreadable state
        // at the start.
        if (!game.Do("run " + std::to_string(step))) break;
        s = game.State();
        // The due time is reckoned from the start of play, not from the last step, so time spent
        // on commands shortens the nap and delays do not add up.
        if (paced) {
            // In short naps, so that an interrupt ends the play at once.
            const auto due = wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(s.value("time", start) - start));
            while (!g_stop && std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    due - std::chrono::steady_clock::now(), std::chrono::milliseconds(200)));
        }
    }
    return 0;
}
