#include "app/BotStrategy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using nlohmann::json;

const std::array<const char*, 5> kFloorKinds = {"Sword", "Axe", "Shield", "Dagger", "Ring"};
const std::string kBattle = "Win_BattleWindow/Root/OrderBG/";
const std::string kPanelRows = "Win_UpgradeWindow/Root/BG/BG/Item/";
const std::string kPanelClose = "Win_UpgradeWindow/Root/BG/BG/btnClose";
const std::string kRewardClose = "Win_GetWindow/Root/btnClose";
const std::string kOffers = "Win_OrderWindow/Root/background/Order/";

// Stock in front of a stage that counts as piling up: ore at the furnace, ingots at a floor.
constexpr double kFurnacePile = 20;
constexpr double kFloorPile = 8;
// Seconds of looks the player keeps in mind, and the share of them with a miner waiting for a
// cart that makes the minecar the bottleneck.
constexpr double kWatchSeconds = 60;
constexpr double kMinerWaitShare = 0.3;
// Seconds a floor's box may wait for the carriage before the carriage counts as the bottleneck.
constexpr double kBoxWait = 90;
// Seconds of income the player is willing to save for the next sign.
constexpr double kSaveSeconds = 180;
// An upgrade off the bottleneck is bought only when it costs at most this share of the bottleneck's.
constexpr double kSideShare = 0.25;
constexpr int kMaxLevelsPerVisit = 5;
constexpr int kMaxMergesPerLook = 40;
// Game seconds one look spends at the board at most; the factory needs looking at too.
constexpr double kMaxMergeSeconds = 20;

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

double Coins(const json& s) { return s.value("coin", 0.0); }

bool HasWindow(const json& s, const std::string& name) {
    const json& w = s["windows"];
    return std::find(w.begin(), w.end(), name) != w.end();
}

std::string FloorPath(int k) { return "Factory_1(Clone)/Floor/Floor(Clone)[" + std::to_string(k) + "]"; }
std::string SignPath(int n) { return "Factory_1(Clone)/FloorUnlock/" + std::to_string(n) + "/unlock-UI/capacity-4/imgBG/"; }
std::string ShaftSignPath(int i) { return "Tunnel/" + std::to_string(i) + "/capacity-4/imgBG/"; }

// "Sword2" → kind "Sword", level 2.
std::pair<std::string, int> SplitWeapon(const std::string& name) {
    std::size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
    return {name.substr(0, i), i < name.size() ? std::stoi(name.substr(i)) : 0};
}

// Where a building stands in the chain, from the ore to the coins.
int Stage(const std::string& kind) {
    if (kind == "Mine") return 0;
    if (kind == "Minecar") return 1;
    if (kind == "Meltingfurnace") return 2;
    if (kind == "Carriage") return 4;
    return 3;  // a floor
}

}  // namespace

std::optional<double> BotStrategy::ParseCoinText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
    if (i == 0) return std::nullopt;
    double v = 0;
    try {
        v = std::stod(text.substr(0, i));
    } catch (...) {
        return std::nullopt;
    }
    const std::string unit = text.substr(i);
    if (unit.empty()) return v;
    static const std::array<const char*, 4> kShort = {"K", "M", "B", "T"};
    for (std::size_t u = 0; u < kShort.size(); ++u)
        if (unit == kShort[u]) return v * std::pow(1000.0, static_cast<double>(u + 1));
    // Then two letters: aa, ab, … ("aa" is 1000^5).
    if (unit.size() == 2 && unit[0] >= 'a' && unit[0] <= 'z' && unit[1] >= 'a' && unit[1] <= 'z')
        return v * std::pow(1000.0, 5.0 + (unit[0] - 'a') * 26 + (unit[1] - 'a'));
    return std::nullopt;
}

void BotStrategy::Observe(const json& s) {
    const double now = s.value("time", 0.0);
    Watch w;
    for (const json& f : s["floors"]) {
        const double coins = f.value("curCoin", 0.0);
        auto [it, fresh] = boxes_.try_emplace(f.value("floorType", "?"), coins, now);
        if (coins < it->second.first || coins == 0) it->second.second = now;
        it->second.first = coins;
        w.boxWait = std::max(w.boxWait, now - it->second.second);
    }
    seen_.push_back({{"time", now}, {"floors", s["floors"]}, {"furnace", s["furnace"]}, {"mines", s["mines"]},
                     {"carriage", s["carriage"]}});
    while (!seen_.empty() && now - seen_.front().value("time", now) > kWatchSeconds) seen_.erase(seen_.begin());
    w.furnaceLow = std::numeric_limits<double>::infinity();
    int minerWaits = 0;
    for (const json& look : seen_) {
        w.carriageFull |= look["carriage"].value("isFull", false);
        w.furnaceLow = std::min(w.furnaceLow, look["furnace"].value("num", 0.0));
        for (const json& f : look["floors"]) {
            const std::string kind = f.value("floorType", "?");
            auto [it, fresh] = w.floorLow.try_emplace(kind, f.value("getnum", 0.0));
            it->second = std::min(it->second, f.value("getnum", 0.0));
        }
        bool waiting = false;
        for (const json& m : look["mines"]) waiting |= m.value("minerState", "") == "Wait";
        minerWaits += waiting;
    }
    w.minerWaitShare = static_cast<double>(minerWaits) / static_cast<double>(seen_.size());
    watch_ = w;
}

std::string BotStrategy::Bottleneck(const Watch& w) {
    // Each stage's pressure: how far the stock that stays in front of it exceeds a pile.
    double best = 0;
    std::string kind;
    auto consider = [&](double pressure, const std::string& k) {
        if (pressure > best) {
            best = pressure;
            kind = k;
        }
    };
    // A box the carriage has not emptied for a minute and a half: it cannot carry it all.
    consider(w.boxWait / kBoxWait, "Carriage");
    if (w.carriageFull) consider(1.01, "Carriage");
    for (const auto& [floor, low] : w.floorLow) consider(low / kFloorPile, floor);
    consider(w.furnaceLow / kFurnacePile, "Meltingfurnace");
    if (best >= 1) return kind;
    // Nothing piles up: the ore is short. Miners standing by with their loads want carts sooner.
    return w.minerWaitShare > kMinerWaitShare ? "Minecar" : "Mine";
}

std::vector<std::string> BotStrategy::Play(BotSenses& game, double income) {
    std::vector<std::string> bought;
    json s = game.State();
    Observe(s);
    CloseStrayWindows(game, s);
    TakeOrders(game, game.State());
    Merge(game, game.State());
    s = game.State();
    bool saving = false;
    if (auto sign = BuySign(game, s, income, saving)) {
        bought.push_back(*sign);
        s = game.State();
    }
    for (const std::string& b : Upgrade(game, s, saving)) bought.push_back(b);
    return bought;
}

// ---- windows and orders

void BotStrategy::CloseStrayWindows(BotSenses& game, const json& s) {
    if (HasWindow(s, "GetWindow") && Shown(game, kRewardClose)) game.Do("tap " + Quote(kRewardClose));
    if (HasWindow(s, "UpgradeWindow") && Shown(game, kPanelClose)) game.Do("tap " + Quote(kPanelClose));
    if (HasWindow(s, "OrderWindow")) {
        game.Do("run 0.5");
        json again = game.State();
        if (again.contains("offers") && !again["offers"].empty())
            game.Do("tap " + Quote(kOffers + std::to_string(again["offers"][0].value("index", 0)) + "/btnAccept"));
    }
}

void BotStrategy::TakeOrders(BotSenses& game, const json& s) {
    if (!s.contains("orders")) return;
    for (const json& slot : s["orders"]) {
        if (slot.value("addOrderState", "") == "InUse") continue;
        const std::string add = kBattle + "imgOrderBG/" + std::to_string(slot.value("index", 0)) + "/btnAdd";
        if (!Shown(game, add) || !game.Do("tap " + Quote(add))) continue;
        game.Do("run 0.5");
        const json offers = game.State().value("offers", json::array());
        if (offers.empty()) continue;
        // The customer who pays the most experience for the fewest floor weapons.
        const json* pick = &offers[0];
        double bestScore = -1;
        for (const json& o : offers) {
            const double weapons = o.value("needNum", 1) * std::pow(2.0, o.value("level", 2) - 1);
            const double score = (o.value("getEXP", 0) + 1e-3 * o.value("getCoin", 0)) / weapons;
            if (score > bestScore) {
                bestScore = score;
                pick = &o;
            }
        }
        if (game.Do("tap " + Quote(kOffers + std::to_string(pick->value("index", 0)) + "/btnAccept"))) {
            ++tally_.ordersAccepted;
            game.Do("run 0.5");
        }
    }
}

void BotStrategy::Merge(BotSenses& game, json s) {
    if (!s.contains("board")) return;
    // The board level each kind's orders take: an order of level L takes board weapons of L - 1.
    auto wanted = [](const json& state) {
        std::map<std::string, int> want;
        for (const json& slot : state["orders"])
            if (slot.value("addOrderState", "") == "InUse" && slot["orderLevel"].is_number())
                want[slot.value("needType", "")] = std::max(want[slot.value("needType", "")], slot["orderLevel"].get<int>() - 1);
        return want;
    };
    // Two resting weapons of one kind and level below what an order takes, lowest level first.
    auto pair = [&](const json& state) -> std::optional<std::pair<json, json>> {
        const auto want = wanted(state);
        std::map<std::string, std::vector<json>> byName;
        for (const json& w : state["board"]["weaponList"]) {
            if (!w.value("resting", false) || !w.contains("screen")) continue;
            const auto [kind, level] = SplitWeapon(w.value("weapon", ""));
            auto it = want.find(kind);
            if (it == want.end() || level >= it->second) continue;
            byName[w.value("weapon", "")].push_back(w["screen"]);
        }
        std::optional<std::pair<json, json>> best;
        int bestLevel = std::numeric_limits<int>::max();
        for (const auto& [name, paths] : byName) {
            if (paths.size() < 2) continue;
            const int level = SplitWeapon(name).second;
            if (level < bestLevel) {
                bestLevel = level;
                best = std::make_pair(paths[0], paths[1]);
            }
        }
        return best;
    };
    if (!pair(s)) return;
    SetStrip(game, true);
    const double began = s.value("time", 0.0);
    for (int i = 0; i < kMaxMergesPerLook; ++i) {
        s = game.State();
        if (s.value("time", 0.0) - began > kMaxMergeSeconds) break;
        auto p = pair(s);
        if (!p) {
            // Weapons still falling may make a pair in a moment.
            bool falling = false;
            for (const json& w : s["board"]["weaponList"]) falling |= !w.value("resting", true);
            if (!falling) break;
            game.Do("run 0.5");
            continue;
        }
        // One weapon pressed, carried onto its twin and let go, as quickly as a finger does it.
        const auto at = [](const json& point) {
            return std::to_string(point[0].get<double>()) + " " + std::to_string(point[1].get<double>());
        };
        if (!game.Do("pointer down " + at(p->first)) || !game.Do("pointer move " + at(p->second)) ||
            !game.Do("pointer up " + at(p->second)))
            break;
        ++tally_.merges;
    }
    s = game.State();
    if (HasWindow(s, "GetWindow") && Shown(game, kRewardClose)) game.Do("tap " + Quote(kRewardClose));
    SetStrip(game, false);
}

void BotStrategy::SetStrip(BotSenses& game, bool up) {
    if (game.State().value("isUP", false) == up) return;
    game.Do("tap " + Quote(kBattle + "btnUP"));
    game.Do("run 0.4");
}

// ---- signs

std::optional<std::string> BotStrategy::BuySign(BotSenses& game, const json& s, double income, bool& saving) {
    struct Sign {
        std::string button, name, key;
        double price;
    };
    std::vector<Sign> signs;
    const int n = s.value("unlockSign", -1);
    if (n >= 0 && n < static_cast<int>(kFloorKinds.size())) {
        auto text = game.Inspect(SignPath(n) + "imgCoin/txtCoin");
        auto price = text ? ParseCoinText(text->value("text", "")) : std::nullopt;
        if (price) signs.push_back({SignPath(n) + "btnUnlock", std::string(kFloorKinds[n]) + " floor", "sign" + std::to_string(n), *price});
    }
    for (const json& m : s["mines"]) {
        if (m.value("level", 1) != 0) continue;
        const int i = m.value("index", 0);
        auto text = game.Inspect(ShaftSignPath(i) + "imgProgressBG/txtProgress (1)");
        auto price = text ? ParseCoinText(text->value("text", "")) : std::nullopt;
        if (price) signs.push_back({ShaftSignPath(i) + "imgProgressBG (1)", "Mine-" + std::to_string(i), "shaft" + std::to_string(i), *price});
    }
    std::sort(signs.begin(), signs.end(), [](const Sign& a, const Sign& b) { return a.price < b.price; });
    const double coins = Coins(s);
    for (const Sign& sign : signs) {
        // A sign that refused these coins (its short price hid a few) is tried again with more.
        auto refused = refusedAt_.find(sign.key);
        const bool refusedHere = refused != refusedAt_.end() && coins <= refused->second * 1.02;
        if (coins >= sign.price && !refusedHere) {
            double paid = 0;
            if (TapToBuy(game, sign.button, paid)) {
                tally_.spent += paid;
                ++tally_.purchases;
                return sign.name;
            }
            refusedAt_[sign.key] = coins;
        } else if (sign.price <= coins + kSaveSeconds * income) {
            saving = true;
        }
    }
    return std::nullopt;
}

bool BotStrategy::TapToBuy(BotSenses& game, const std::string& path, double& paid) {
    if (!BringIntoView(game, path)) return false;
    const double before = Coins(game.State());
    if (!game.Do("tap " + Quote(path))) return false;
    const double after = Coins(game.State());
    paid = before - after;
    game.Do("run 0.5");  // the new building's appearance
    return paid > 0 || (before == 0 && after == 0 && !Shown(game, path));
}

// ---- upgrades

std::optional<BotStrategy::Building> BotStrategy::Target(const json& s, const std::string& kind) const {

    if (kind == "Carriage") return Building{"Factory_1(Clone)/Carriage", kind, 0};
    if (kind == "Minecar") return Building{"Factory_1(Clone)/Tramcar", kind, 0};
    if (kind == "Meltingfurnace") return Building{"Melting pot", kind, 0};
    if (kind == "Mine") {
        // The shaft whose next level is cheapest, as far as the player has seen.
        std::optional<Building> best;
        double bestPrice = std::numeric_limits<double>::infinity();
        for (const json& m : s["mines"]) {
            if (m.value("level", 0) <= 0) continue;
            const int i = m.value("index", 0);
            auto it = price_.find("Mine" + std::to_string(i));
            const double p = it == price_.end() ? 0 : it->second;
            if (!best || p < bestPrice) {
                bestPrice = p;
                best = Building{"Tunnel/" + std::to_string(i), kind, i};
            }
        }
        return best;
    }
    // A floor is found by the kind it is tagged with, as the player knows it by its look.
    auto it = floorPaths_.find(kind);
    if (it != floorPaths_.end()) return Building{it->second, kind, 0};
    return std::nullopt;
}

std::vector<std::string> BotStrategy::Upgrade(BotSenses& game, const json& s, bool saving) {
    std::vector<std::string> bought;
    if (s["floors"].empty()) return bought;
    if (floorPaths_.size() < s["floors"].size())
        for (int k = 0; k < static_cast<int>(s["floors"].size()); ++k)
            if (auto o = game.Inspect(FloorPath(k))) floorPaths_[o->value("tag", "")] = FloorPath(k);
    const std::string need = Bottleneck(watch_);
    const bool piles = need != "Mine" && need != "Minecar";
    // The bottleneck first; then anything else much cheaper than it, floors before the chain.
    std::vector<std::string> kinds = {need};
    for (const json& f : s["floors"]) kinds.push_back(f.value("floorType", "Sword"));
    for (const char* k : {"Mine", "Minecar", "Meltingfurnace", "Carriage"}) kinds.push_back(k);
    auto key = [](const Building& b) { return b.kind == "Mine" ? "Mine" + std::to_string(b.index) : b.kind; };
    auto known = [&](const Building& b) {
        auto it = price_.find(key(b));
        return it == price_.end() ? std::optional<double>() : std::optional<double>(it->second);
    };
    std::optional<double> needPrice;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0 && kinds[i] == need) continue;
        auto b = Target(s, kinds[i]);
        if (!b) continue;
        const double coins = Coins(game.State());
        const auto price = known(*b);
        if (i == 0) needPrice = price;
        if (price && !std::isfinite(*price)) continue;  // at its top level
        if (price && *price > coins) continue;
        // Saving for a sign, the player still clears a pile (but buys nothing else).
        if (saving && (i > 0 || !piles)) continue;
        // Off the bottleneck only what costs a small share of it (a price not yet seen is looked at),
        // and nothing before a pile: more ore into a full furnace only piles higher.
        if (i > 0 && needPrice && std::isfinite(*needPrice) && price && *price > kSideShare * *needPrice) continue;
        if (i > 0 && (Stage(kinds[i]) < Stage(need) || Stage(kinds[i]) < 3)) continue;
        // More ore shows its effect only after a while: one level, then a minute of watching.
        const bool supply = i == 0 && (need == "Mine" || need == "Minecar");
        if (supply && s.value("time", 0.0) < supplyWatchUntil_) continue;
        if (!BringIntoView(game, b->path) || !game.Do("tap " + Quote(b->path))) continue;
        game.Do("run 0.5");  // the panel slides in
        json panel = game.State();
        const int most = supply ? 1 : kMaxLevelsPerVisit;
        for (int n = 0; panel.contains("upgrade") && !panel["upgrade"].empty() && n < most; ++n) {
            const json row = panel["upgrade"][0];
            if (row.value("txtUpgradeCoin", "") == "Max") {
                price_[key(*b)] = std::numeric_limits<double>::infinity();
                break;
            }
            const double cost = row.value("needMoney", 0.0);
            price_[key(*b)] = cost;
            if (Coins(panel) < cost) break;
            const std::string button = kPanelRows + std::to_string(row.value("index", 0)) + "/btnUpgrade";
            if (!game.Do("tap " + Quote(button))) break;
            const double before = Coins(panel);
            panel = game.State();
            if (Coins(panel) >= before) break;
            tally_.spent += before - Coins(panel);
            ++tally_.purchases;
            const std::string title = panel["upgrade"].empty() ? b->kind : panel["upgrade"][0].value("title", b->kind);
            bought.push_back(title + " level " + std::to_string(row.value("level", 0) + 1));
            if (supply) supplyWatchUntil_ = panel.value("time", 0.0) + kWatchSeconds;
        }
        if (Shown(game, kPanelClose)) game.Do("tap " + Quote(kPanelClose));
        game.Do("run 0.3");
        if (i == 0 && !bought.empty()) break;  // the chain changed: look again before more
    }
    return bought;
}

// ---- looking around

bool BotStrategy::Shown(BotSenses& game, const std::string& path) {
    auto o = game.Inspect(path);
    return o && o->value("activeInHierarchy", false);
}

bool BotStrategy::InClearView(double x, double y) const {
    // Clear of the level bar and coin label above, the upgrade button, and the order strip below.
    return x > 0.2 * width_ && x < 0.8 * width_ && y > 0.3 * height_ && y < 0.75 * height_;
}

bool BotStrategy::BringIntoView(BotSenses& game, const std::string& path) {
    const double cx = 0.5 * width_, cy = 0.52 * height_;
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto o = game.Inspect(path);
        if (!o || !o->value("activeInHierarchy", false) || !(*o)["screenPoint"].is_array()) return false;
        const double x = (*o)["screenPoint"][0], y = (*o)["screenPoint"][1];
        if (InClearView(x, y)) return true;
        // Drag the factory so that the object moves toward the middle, at most a few hundred pixels
        // a stroke, starting a little off the middle so as not to press a sign.
        const double dx = std::clamp(cx - x, -0.6 * width_, 0.6 * width_);
        const double dy = std::clamp(cy - y, -0.35 * height_, 0.35 * height_);
        const double sx = std::clamp(cx - dx / 2 + (attempt % 2 ? 37 : -23), 5.0, width_ - 5.0);
        const double sy = std::clamp(cy - dy / 2 + (attempt % 2 ? -41 : 29), 0.3 * height_, 0.75 * height_);
        const auto at = [](double px, double py) { return std::to_string(px) + " " + std::to_string(py); };
        if (!game.Do("pointer down " + at(sx, sy))) return false;
        for (int i = 1; i <= 5; ++i) game.Do("pointer move " + at(sx + dx * i / 5, sy + dy * i / 5));
        game.Do("pointer up " + at(sx + dx, sy + dy));
        game.Do("run 1");
    }
    auto o = game.Inspect(path);
    if (!o || !(*o)["screenPoint"].is_array()) return false;
    const double x = (*o)["screenPoint"][0], y = (*o)["screenPoint"][1];
    // As close as the camera's bounds allow: a point on the screen still takes a tap.
    return x > 0 && x < width_ && y > 0.2 * height_ && y < 0.85 * height_;
}
