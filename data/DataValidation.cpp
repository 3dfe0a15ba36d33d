/*
 * Checks the loaded reference tables against what the game's code expects of them and returns the
 * findings as text, one entry per fault. The tables must be loaded before the check runs, since it
 * reads their shared static caches and the table loader's own error lists. Every finding goes
 * through one report object, which logs it and keeps it. No check stops the run: a fault is noted
 * and the next check still goes ahead, so one pass can show many mistakes. The top levels in the
 * build table set how many rows the level tables must have, so they are gathered before those
 * tables are looked at.
 */
#include "data/DataValidation.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "data/GameTypes.h"
#include "data/RefBuild.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "data/RefFloorLevel.h"
#include "data/RefHorse.h"
#include "data/RefMelt.h"
#include "data/RefMiner.h"
#include "data/RefOrder.h"
#include "data/RefShop.h"
#include "data/RefUnits.h"
#include "engine/Enum.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "framework/D2TableMgr.h"

namespace {

// The game's constants the tables must fit.
constexpr int32_t kLevelCap = 20;          // tiers, minecar carts, the floor-upgrade order check
constexpr int32_t kPlayedFactory = 1;      // the factory a new game plays
// CheckFloorLevel demands this exact value, not a minimum.
constexpr int32_t kFirstLevelPrice = 100;  // level-table row 1: the mine shaft price unit
constexpr int32_t kLowestOrderLevel = 2;   // a board weapon is at least level 0 ...
constexpr int32_t kHighestOrderLevel = 5;  // ... and at most level 4
constexpr int32_t kMostPerOrder = 29;      // the largest quantity an offer asks
constexpr int32_t kTutorialOrder = 100;

// The order matters: CheckBuild compares the build table's rows with this array by position, and
// MaxLevels uses it as the list of kinds that get an entry. A kind added here must come at the
// place its row has in the table.
constexpr BuildType kBuildKinds[] = {BuildType::Sword,   BuildType::Axe,  BuildType::Shield,  BuildType::Dagger,
                                     BuildType::Ring,    BuildType::Mine, BuildType::Minecar, BuildType::Meltingfurnace,
                                     BuildType::Carriage};

// Collects the findings of one run in the order they are made. It is passed by reference through
// the checks, so they add to one list.
class Report {
public:
    // The text is logged before it is moved into the list; after the move it can no longer be
    // read.
    void Add(std::string_view table, const std::string& row, std::string_view column, const std::string& what) {
        std::string text = engine::Format("table {0}, row {1}, column {2}: {3}", table, row, column, what);
        engine::Log::Error(text);
        list.push_back(std::move(text));
    }
    // For rows known by number. Findings about a whole table or a missing kind pass "-" and so
    // take the string overload above.
    void Add(std::string_view table, int64_t row, std::string_view column, const std::string& what) {
        Add(table, std::to_string(row), column, what);
    }
    // Open to Check, which appends the loader's errors directly; going through Add would log them
    // a second time.
    std::vector<std::string> list;
};

// Highest level per building kind, 0 when the kind has no row.
std::map<BuildType, int32_t> MaxLevels() {
    // Seeding each kind with 0 lets the later checks use max.at(kind) even when the build table
    // lacks that kind's row.
    std::map<BuildType, int32_t> levels;
    for (BuildType kind : kBuildKinds) levels[kind] = 0;
    // The first row of a kind decides, and a later one counts only while the value is still 0.
    // With rows of 20 and then 30 for one kind the result is 20. Kinds outside the seeded list are
    // skipped.
    for (const auto& [id, row] : RefBuild::cacheMap)
        if (levels.count(row->buildType) && levels[row->buildType] == 0) levels[row->buildType] = row->maxLevel;
    return levels;
}

// `first` holds the row id at which each kind was first met, and its size doubles as the position
// of the next new kind. A duplicate therefore does not shift the rows after it: for Sword, Sword,
// Axe the second Sword is reported and Axe still matches position 1.
void CheckBuild(Report& r) {
    std::map<BuildType, int32_t> first;
    for (const auto& [id, row] : RefBuild::cacheMap) {
        const std::string kind = engine::EnumName(row->buildType);
        if (auto it = first.find(row->buildType); it != first.end()) {
            r.Add("build", id, "BuildType",
                  engine::Format("a second row for {0} (the first is row {1})", kind, it->second));
        } else {
            // The upgrade panel's rows stand for the build rows by position, in kind order.
            const auto position = static_cast<int32_t>(first.size());
            // The bound keeps the index inside the array when the table holds more distinct kinds
            // than are listed here; such a row gets no order finding.
            if (position < static_cast<int32_t>(std::size(kBuildKinds)) && row->buildType != kBuildKinds[position])
                r.Add("build", id, "BuildType",
                      engine::Format("{0} in position {1}; the rows must list the kinds in order, {2} comes here",
                                     kind, position, engine::EnumName(kBuildKinds[position])));
            first[row->buildType] = id;
        }
        if (row->maxLevel != kLevelCap)
            r.Add("build", id, "MaxLevel",
                  engine::Format("{0} for {1}; every building must reach level {2}", row->maxLevel, kind, kLevelCap));
    }
    // A kind left out also moves the later ones up by a position, so one missing row can bring
    // order findings for the rows after it as well as this one.
    for (BuildType kind : kBuildKinds)
        if (!first.count(kind)) r.Add("build", "-", "BuildType", "no row for " + engine::EnumName(kind));
}

// Two passes: rules for the floors of any factory first, then stricter ones for the factory that
// is played, where place in the table, number and kind must all agree. The grouped pointers are
// borrowed from the table cache, which must not change meanwhile.
void CheckFloor(Report& r) {
    std::map<int32_t, std::vector<const RefFloor*>> factories;
    for (const auto& [id, row] : RefFloor::cacheMap) factories[row->FactoryId].push_back(row.get());
    for (const auto& [factory, floors] : factories) {
        // Index 5 is the sixth floor, the first one too many, so the finding names that row.
        if (static_cast<int32_t>(floors.size()) > 5)
            r.Add("floor", floors[5]->FloorId, "FactoryId",
                  engine::Format("factory {0} has {1} floors, at most 5 fit", factory, floors.size()));
        for (const RefFloor* f : floors) {
            // Floor 7 must be of the kind with value 2, as 7 % 5 is 2. Negative numbers are
            // refused separately because -5 % 5 is 0 in C++ and would pass for the kind with value
            // 0.
            if (f->floorType == FloorType::empty)
                r.Add("floor", f->FloorId, "FloorType", "empty is not a weapon kind");
            else if (f->FloorId < 0 || f->FloorId % 5 != static_cast<int32_t>(f->floorType))
                r.Add("floor", f->FloorId, "FloorId",
                      engine::Format("floor numbers of {0} must be {1} modulo 5 (floor messages carry the kind)",
                                     engine::EnumName(f->floorType), static_cast<int32_t>(f->floorType)));
        }
    }
    auto played = factories.find(kPlayedFactory);
    if (played == factories.end()) {
        r.Add("floor", "-", "FactoryId",
              engine::Format("no floors for factory {0}, the factory a game plays", kPlayedFactory));
        // Without floors there is nothing to compare, and the iterator must not be followed below.
        return;
    }
    for (int32_t i = 0; i < 5; ++i) {
        const FloorType kind = static_cast<FloorType>(i);
        if (i >= static_cast<int32_t>(played->second.size())) {
            r.Add("floor", i, "FloorId",
                  engine::Format("factory {0} has no floor {1} ({2})", kPlayedFactory, i, engine::EnumName(kind)));
            continue;
        }
        // Taken by place in the table, not looked up by number, so two swapped rows are both
        // reported.
        const RefFloor* f = played->second[static_cast<std::size_t>(i)];
        if (f->FloorId != i)
            r.Add("floor", f->FloorId, "FloorId",
                  engine::Format("floor {0} of factory {1} in table order must have number {0}", i, kPlayedFactory));
        if (f->floorType != kind)
            r.Add("floor", f->FloorId, "FloorType",
                  engine::Format("{0}; floor {1} of factory {2} must make {3}", engine::EnumName(f->floorType), i,
                                 kPlayedFactory, engine::EnumName(kind)));
    }
}

// The highest level-table row any reader asks for.
int32_t HighestLevelRow(const std::map<BuildType, int32_t>& max) {
    // With the furnace at level 20 the product is 24 after the cut to a whole number, so rows 0 to
    // 24 are needed although no building goes past 20. At level 21 it would be 25.2, cut to 25.
    // Starting from the cap keeps the demand at 20 or more even when the build table is empty.
    int32_t top = kLevelCap;  // the board sells level-4 weapons at row 20
    for (const auto& [kind, level] : max) top = std::max(top, level);
    const float furnace = static_cast<float>(max.at(BuildType::Meltingfurnace)) * 1.2f;
    return std::max(top, static_cast<int32_t>(furnace));
}

// Walks the levels by number, not the rows in the table, so gaps show up. Rows above the highest
// level read are not looked at.
void CheckFloorLevel(Report& r, const std::map<BuildType, int32_t>& max) {
    const int32_t top = HighestLevelRow(max);
    const RefFloorLevel* previous = nullptr;
    for (int32_t level = 0; level <= top; ++level) {
        const RefFloorLevel* row = RefFloorLevel::GetRef(level);
        if (!row) {
            r.Add("floorlevel", level, "FloorLevel", engine::Format("missing; rows 0 to {0} are read", top));
            // Forgetting the last row keeps the comparison to direct neighbours: if level 7 is
            // missing, level 8 is not measured against level 6, which the message would wrongly
            // call level 7.
            previous = nullptr;
            continue;
        }
        // The negated comparison also catches a NaN, which `<= 0` would let through.
        if (!(row->NeedSpeed > 0))
            r.Add("floorlevel", level, "NeedSpeed", engine::Format("{0}, must be above 0", row->NeedSpeed));
        if (row->GetCoin <= 0)
            r.Add("floorlevel", level, "GetCoin", engine::Format("{0}, must be above 0", row->GetCoin));
        // Level 0 is exempt from the price rule.
        if (level >= 1 && row->NeedCoin <= 0)
            r.Add("floorlevel", level, "NeedCoin", engine::Format("{0}, a price must be above 0", row->NeedCoin));
        // From one level to the next the time must fall and the coins must rise, both strictly;
        // equal neighbours are reported too.
        if (previous) {
            if (!(row->NeedSpeed < previous->NeedSpeed))
                r.Add("floorlevel", level, "NeedSpeed",
                      engine::Format("{0}, must be below level {1}'s {2}", row->NeedSpeed, level - 1,
                                     previous->NeedSpeed));
            if (row->GetCoin <= previous->GetCoin)
                r.Add("floorlevel", level, "GetCoin",
                      engine::Format("{0}, must be above level {1}'s {2}", row->GetCoin, level - 1, previous->GetCoin));
        }
        previous = row;
    }
    // A missing row 1 is passed over here because the loop has already reported it.
    if (const RefFloorLevel* one = RefFloorLevel::GetRef(1); one && one->NeedCoin != kFirstLevelPrice)
        r.Add("floorlevel", 1, "NeedCoin",
              engine::Format("{0}, must be {1} (the mine shaft prices are multiples of it)", one->NeedCoin,
                             kFirstLevelPrice));
}

// Follows each floor kind separately, so rows of different kinds may be mixed in the table as long
// as each kind's own levels come in order.
void CheckFloorInfo(Report& r, const std::map<BuildType, int32_t>& max) {
    std::map<int32_t, int32_t> nextLevel;  // per floor kind: the level its next row must have
    for (const auto& [id, row] : RefFloorInfo::cacheMap) {
        const std::string kind = engine::EnumName(row->buildType);
        if (!IsFloorKind(row->buildType)) {
            r.Add("floorinfo", id, "FloorType", kind + " is not a floor kind");
            continue;
        }
        // A reference into the map, starting at 0 for a kind not met before; the assignment
        // further down updates the stored count.
        int32_t& expected = nextLevel[static_cast<int32_t>(row->buildType)];
        if (row->FloorLevel != expected)
            r.Add("floorinfo", id, "FloorLevel",
                  engine::Format("{0} where {1} comes next; each kind's rows must run 0, 1, 2 ... in table order",
                                 row->FloorLevel, expected));
        // Resumes after the highest level seen, so one slip gives one finding. For 0, 1, 3, 4 the
        // 3 is reported and the 4 passes; for 0, 1, 1, 2 the second 1 is reported and the 2
        // passes.
        expected = std::max(expected, row->FloorLevel + 1);
        const bool freeFloor = row->buildType == BuildType::Sword && row->FloorLevel == 0;
        if (freeFloor && row->NeedCoin != 0)
            r.Add("floorinfo", id, "NeedCoin",
                  engine::Format("{0}; the first floor must be free (a new game has no coins)", row->NeedCoin));
        if (!freeFloor && row->NeedCoin <= 0)
            r.Add("floorinfo", id, "NeedCoin", engine::Format("{0}, a price must be above 0", row->NeedCoin));
    }
    // Levels 0 to MaxLevel - 1 are bought; the upgrade panel also prices the top level itself
    // (it compares the coins with that row before it says "Level is Max").
    for (int32_t k = 0; k < 5; ++k) {
        const BuildType kind = static_cast<BuildType>(k);
        // One more than the highest level seen. With a top level of 20 it must be 21: rows ending
        // at level 19 give 20 and are reported. A kind without rows gives 0, which is reported
        // even if its top level is 0. Gaps in the middle do not show here; the loop above has
        // named them.
        const int32_t have = nextLevel[k];
        if (have <= max.at(kind))
            r.Add("floorinfo", "-", "FloorLevel",
                  engine::Format("{0} has no row for level {1}; the floor and its upgrade panel read levels 0 to {2}",
                                 engine::EnumName(kind), have, max.at(kind)));
    }
}

// Shared walk over a table keyed by building level. Row needs a static GetRef that gives a
// pointer, null for a missing level, and `check` is called just for rows that exist. Levels start
// at 1, and a top of 0, as for a kind missing from the build table, means no level is asked for.
template <class Row, class Check>
void CheckLevels(Report& r, std::string_view table, std::string_view keyColumn, BuildType kind, int32_t top,
                 Check check) {
    for (int32_t level = 1; level <= top; ++level) {
        const Row* row = Row::GetRef(level);
        if (!row)
            r.Add(table, level, keyColumn,
                  engine::Format("missing; the {0} reaches levels 1 to {1}", engine::EnumName(kind), top));
        else
            check(level, *row);
    }
}

void CheckChain(Report& r, const std::map<BuildType, int32_t>& max) {
    CheckLevels<RefMiner>(r, "miner", "MinerLevel", BuildType::Mine, max.at(BuildType::Mine),
                          [&](int32_t lv, const RefMiner& m) {
                              if (!(m.needTime > 0))
                                  r.Add("miner", lv, "NeedTime", engine::Format("{0}, must be above 0", m.needTime));
                              if (m.takeNum < 1)
                                  r.Add("miner", lv, "TakeNum", engine::Format("{0}, a load is at least 1", m.takeNum));
                          });
    CheckLevels<RefMelt>(r, "melt", "MeltLevel", BuildType::Meltingfurnace, max.at(BuildType::Meltingfurnace),
                         [&](int32_t lv, const RefMelt& m) {
                             if (!(m.waitTime > 0))
                                 r.Add("melt", lv, "WaitTime", engine::Format("{0}, must be above 0", m.waitTime));
                         });
    CheckLevels<RefHorse>(r, "horse", "HorseLevel", BuildType::Carriage, max.at(BuildType::Carriage),
                          [&](int32_t lv, const RefHorse& h) {
                              if (h.takeNum < 1)
                                  r.Add("horse", lv, "TakeNum", engine::Format("{0}, carries at least 1", h.takeNum));
                              // Zero is allowed here, unlike the miner's and the furnace's times,
                              // which must be above 0.
                              if (h.waitTime < 0)
                                  r.Add("horse", lv, "WaitTime", engine::Format("{0}, cannot be negative", h.waitTime));
                          });
}

void CheckOrder(Report& r) {
    // Wider than the ids and set to the lowest value, so the first row passes whatever its id.
    int64_t previous = INT64_MIN;
    std::map<std::pair<int32_t, int32_t>, int32_t> perKindLevel;
    for (const auto& [id, row] : RefOrder::cacheMap) {
        if (id <= previous)
            r.Add("order", id, "OrderID", engine::Format("after {0}; the table must be sorted by OrderID", previous));
        // Set even after a row out of order, so each row is held against its direct forerunner: in
        // 100, 300, 200, 201 just the 200 is reported.
        previous = id;
        if (row->needType == FloorType::empty) {
            r.Add("order", id, "NeedType", "empty is not a weapon kind");
        } else {
            // The hundreds of the id name the kind: 100 to 199 give 0, and 250 gives 1.
            const int32_t group = id / 100 - 1;
            if (id < 100 || group != static_cast<int32_t>(row->needType))
                r.Add("order", id, "NeedType",
                      engine::Format("{0}; orders {1} to {2} are for {3}", engine::EnumName(row->needType),
                                     (static_cast<int32_t>(row->needType) + 1) * 100,
                                     (static_cast<int32_t>(row->needType) + 1) * 100 + 99,
                                     engine::EnumName(row->needType)));
        }
        if (row->level < kLowestOrderLevel || row->level > kHighestOrderLevel)
            r.Add("order", id, "Level",
                  engine::Format("{0}; board weapons fill orders of levels {1} to {2} only", row->level,
                                 kLowestOrderLevel, kHighestOrderLevel));
        if (row->needNum < 1)
            r.Add("order", id, "NeedNum", engine::Format("{0}, the reward is scaled by it", row->needNum));
        if (row->GetEXP < 0) r.Add("order", id, "GetEXP", engine::Format("{0}, cannot be negative", row->GetEXP));
        // The payout is worked out in doubles, so the test itself cannot overflow and 29 divided
        // by a larger quantity is not cut to 0. An order of 1 for 80,000,000 coins would scale to
        // 2,320,000,000, above the 32-bit limit of 2,147,483,647, and is reported; 70,000,000
        // gives 2,030,000,000 and passes. The test on the quantity before it keeps a zero out of
        // the division.
        if (row->GetCoin < 0) {
            r.Add("order", id, "GetCoin", engine::Format("{0}, cannot be negative", row->GetCoin));
        } else if (row->needNum >= 1 &&
                   static_cast<double>(kMostPerOrder) / row->needNum * row->GetCoin > static_cast<double>(INT32_MAX)) {
            r.Add("order", id, "GetCoin",
                  engine::Format("{0}; an offer of {1} would pay more than a coin amount holds", row->GetCoin,
                                 kMostPerOrder));
        }
        // Counted by the kind in the row, not by its id, so an order filed under the wrong hundred
        // still counts towards its kind's offers.
        if (row->needType != FloorType::empty) ++perKindLevel[{static_cast<int32_t>(row->needType), row->level}];
    }
    const RefOrder* tutorial = RefOrder::GetRef(kTutorialOrder);
    if (!tutorial)
        r.Add("order", kTutorialOrder, "OrderID", "missing; the tutorial offers it");
    else if (tutorial->needType != FloorType::Sword || tutorial->level != 2 || tutorial->needNum != 1)
        r.Add("order", kTutorialOrder, "NeedType",
              engine::Format("{0} level {1} x{2}; the tutorial order is Sword level 2 x1",
                             engine::EnumName(tutorial->needType), tutorial->level, tutorial->needNum));
    for (int32_t k = 0; k < 5; ++k)
        for (int32_t level = kLowestOrderLevel; level <= kHighestOrderLevel; ++level) {
            // A pair with no orders reads as 0 and is reported like any other shortage. The
            // finding names the first id of the kind's range, as there is no single row at fault.
            const int32_t have = perKindLevel[{k, level}];
            if (have < DataValidation::kOfferCount)
                r.Add("order", (k + 1) * 100, "Level",
                      engine::Format("{0} {1} orders of level {2}; the offer window shows {3}", have,
                                     engine::EnumName(static_cast<FloorType>(k)), level, DataValidation::kOfferCount));
        }
}

// Asks for as many keys as there are rows, starting from 0, which is enough to find a gap: with
// keys 0, 1 and 3 the count is 3 and key 2 is missing. Key 3 itself is then not looked at.
void CheckUnits(Report& r) {
    const int32_t rows = static_cast<int32_t>(RefUnits::cacheMap.size());
    std::set<std::string> seen;
    for (int32_t key = 0; key < rows; ++key) {
        const auto* row = RefUnits::cacheMap.Find(key);
        if (!row) {
            r.Add("units", key, "UnitsID", "missing; the keys must run 0, 1, 2 ... without gaps");
            continue;
        }
        if ((*row)->Part.empty())
            r.Add("units", key, "Part", "empty suffix");
        else if (!seen.insert((*row)->Part).second)
            r.Add("units", key, "Part", "\"" + (*row)->Part + "\" is used twice");
    }
    // The short number form divides by 1000 until the amount is below 1000; the largest coin amount
    // needs this many divisions, and the row with the highest key is never shown.
    int32_t divisions = 0;
    // DBL_MAX is about 1.8e308, so 102 divisions bring it down to about 180. With the spare last
    // row that makes 103 rows; 102 are reported as too few.
    for (double amount = DBL_MAX; amount >= 1000; amount /= 1000) ++divisions;
    if (rows <= divisions)
        r.Add("units", rows, "UnitsID",
              engine::Format("{0} rows; {1} are needed so that every coin amount has a suffix", rows, divisions + 1));
}

// Number cells that do not read as numbers: the format reads them as 0, so a typo in a balance
// table would be played with a 0 where a price or a time should be.
void CheckNumbers(Report& r) {
    // Since such a cell holds 0, it can be reported a second time by a range check, for example as
    // a price that must be above 0.
    for (const D2TableMgr::UnreadNumber& u : D2TableMgr::UnreadNumbers())
        r.Add(u.table, engine::EscapeForMessage(u.row, 40), u.column,
              engine::QuoteForMessage(u.text) + (u.whole ? " is not a whole number" : " is not a number"));
}

}  // namespace

std::vector<std::string> DataValidation::Check() {
    Report r;
    // The parser has logged these already; they are only counted here.
    for (const std::string& error : D2TableMgr::Errors()) r.list.push_back("load error in " + error);
    CheckNumbers(r);
    // For the shop table this is the sole check on its contents. The other empty tables go on to
    // the detailed checks as well, which may add a finding for each level or kind they miss.
    const std::pair<std::string_view, std::size_t> tables[] = {{"shop", RefShop::cacheMap.size()},
                                                               {"floor", RefFloor::cacheMap.size()},
                                                               {"melt", RefMelt::cacheMap.size()},
                                                               {"units", RefUnits::cacheMap.size()},
                                                               {"order", RefOrder::cacheMap.size()},
                                                               {"build", RefBuild::cacheMap.size()},
                                                               {"floorlevel", RefFloorLevel::cacheMap.size()},
                                                               {"miner", RefMiner::cacheMap.size()},
                                                               {"floorinfo", RefFloorInfo::cacheMap.size()},
                                                               {"horse", RefHorse::cacheMap.size()}};
    for (const auto& [name, count] : tables)
        if (count == 0)
            r.Add(name, "-", "-",
                  "the table has no rows (the file refdata/" + std::string(name) + " is missing or empty)");
    // Taken from the table as it stands, faults included. If a building's top level is wrong
    // there, the level tables are measured against that wrong level, so findings in the build
    // table are best settled first.
    const auto max = MaxLevels();
    CheckBuild(r);
    CheckFloor(r);
    CheckFloorLevel(r, max);
    CheckFloorInfo(r, max);
    CheckChain(r, max);
    CheckOrder(r);
    CheckUnits(r);
    // An empty list means that neither the loader nor any check here had something to report.
    return r.list;
}
