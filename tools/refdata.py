#!/usr/bin/env python3
"""Generates the ten balance tables of assets/refdata/ from the curves below.

    python3 tools/refdata.py            write the tables
    python3 tools/refdata.py --check    exit 1 when a shipped table differs from the curves
    python3 tools/refdata.py --pacing   print the simulated first days of a sensible player

Every number of the balance comes from a formula in this file; assets/refdata/README.md explains
them. Edit the constants here, run the script, commit both. Standard library only.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, os.pardir, "assets", "refdata")

FLOOR_KINDS = ["Sword", "Axe", "Shield", "Dagger", "Ring"]
BUILD_KINDS = FLOOR_KINDS + ["Mine", "Minecar", "Meltingfurnace", "Carriage"]
MAX_LEVEL = 20          # every building
LEVEL_ROWS = 25         # floorlevel rows 0..24: the furnace's last price reads row int(20 * 1.2)
FACTORY = 1


def nice(x, digits=3):
    """x rounded half up to `digits` significant digits, as an integer."""
    if x <= 0:
        return 0
    shift = math.floor(math.log10(x)) - (digits - 1)
    if shift <= 0:
        return int(math.floor(x + 0.5))
    q = 10 ** shift
    return int(math.floor(x / q + 0.5)) * q


def fixed(x, decimals):
    """x rounded half up to `decimals` places, written without trailing zeros."""
    q = 10 ** decimals
    v = math.floor(x * q + 0.5) / q
    text = ("%." + str(decimals) + "f") % v
    return text.rstrip("0").rstrip(".") if "." in text else text


# --- curves ------------------------------------------------------------------------------------

# Production floors, shared by every kind (floorlevel).
FLOOR_SPEEDUP = 0.92   # a floor level's seconds per weapon against the level below


def floor_seconds(level):            # NeedSpeed: seconds per weapon, 4 s at level 0 to 0.75 s at 20
    return float(fixed(4.0 * FLOOR_SPEEDUP ** level, 2))


def floor_gain(level):               # GetCoin: coins per weapon, +25 % a level
    return nice(5 * 1.25 ** level)


PRICE_GROWTH = 1.7     # the minecar's, carriage's and furnace's price against the level below


def level_price(level):              # NeedCoin: minecar, carriage and furnace prices, from 100
    return nice(100 * PRICE_GROWTH ** (level - 1))


# Floor prices per kind (floorinfo): the unlock, then upgrades on a bent geometric run between the
# price of level 1 -> 2 and the price of level 19 -> 20.
FLOOR_UNLOCK = [0, 40, 500, 4000, 40000]
FLOOR_FIRST = [30, 150, 800, 4000, 15000]
FLOOR_LAST = [16000000, 40000000, 80000000, 160000000, 320000000]
FLOOR_BEND = 1.3  # > 1: the middle levels cheaper, the last ones dearer than a plain geometric run


def floor_price(kind, level):
    if level == 0:
        return FLOOR_UNLOCK[kind]
    a, b = FLOOR_FIRST[kind], FLOOR_LAST[kind]
    return nice(a * (b / a) ** (((level - 1) / (MAX_LEVEL - 2)) ** FLOOR_BEND))


def mine_seconds(level):             # miner NeedTime: 3 s down to 1.5 s
    return float(fixed(3.0 - 1.5 * (level - 1) / (MAX_LEVEL - 1), 2))


def mine_load(level):                # miner TakeNum: 4 up to 12 ore a dig
    return int(math.floor(4 + 8 * (level - 1) / (MAX_LEVEL - 1) + 0.5))


def melt_seconds(level):             # melt WaitTime: 1.5 s down to 0.13 s an ingot
    return float(fixed(1.5 * 0.88 ** (level - 1), 2))


HORSE_GROWTH = 1.2     # weapons a carriage trip takes against the level below


def horse_load(level):               # horse TakeNum: 15 up to ~480 weapons a trip
    return nice(15 * HORSE_GROWTH ** (level - 1))


def horse_wait(level):               # horse WaitTime: 3 s down to 1 s at the route's end
    return int(math.floor(3 - 2 * (level - 1) / (MAX_LEVEL - 1) + 0.5))


# Orders: four customers per kind and weapon level 2..5. A customer pays per weapon what the
# merged weapon is worth: 2^(level-1) base weapons at the gain of the floor level that usually
# offers such orders (5 * level - 8), with a premium for the later kinds.
ORDER_LEVELS = [2, 3, 4, 5]
ORDER_BASE = [5, 7, 10, 8]           # the row's NeedNum: the scale of the customer's reward
ORDER_FACTOR = [1.0, 1.1, 0.9, 1.2]  # customers differ a little in what they pay


def order_per_weapon(kind, level):
    return 2 ** (level - 1) * floor_gain(5 * level - 8) * (1 + 0.1 * kind)


# The tutorial customer (row 100) wants one sword of level 2 and pays what any customer pays per
# such sword: it stays in the pool of regular offers, where its base quantity of 1 scales the reward.
TUTORIAL_COIN, TUTORIAL_EXP = int(order_per_weapon(0, 2)), 20


def order_exp(kind, level, variant):
    return 8 * (level - 1) + 2 * kind + 2 * variant


UNITS = ["K", "M", "B", "T"] + [a + b for a in "abcd" for b in "abcdefghijklmnopqrstuvwxyz"]


# --- tables ------------------------------------------------------------------------------------

def table(description, fields, rows):
    lines = ["\t".join(description), "\t".join(fields)]
    lines += ["\t".join(str(c) for c in row) for row in rows]
    return "\n".join(lines) + "\n"


def fmt_float(x):
    return fixed(x, 2)


def build_tables():
    t = {}
    t["shop"] = table(
        ["item", "how it unlocks", "gold price or task", "name"],
        ["ItemId", "UnLockType", "Param", "Desc"],
        [[1, "None", 0, "Apprentice apron"], [2, "Gold", 50, "Steel anvil"],
         [3, "Gold", 120, "Golden hammer"], [4, "Task", 1, "Foreman's badge"],
         [5, "Task", 2, "Master smith's seal"], [6, "Gold", 300, "Dragon forge"]])
    t["floor"] = table(
        ["floor number", "factory", "weapon kind", "unused"],
        ["FloorId", "FactoryId", "FloorType", "UnLockTime"],
        [[i, FACTORY, k, 0] for i, k in enumerate(FLOOR_KINDS)])
    t["melt"] = table(
        ["furnace level", "seconds per ingot"],
        ["MeltLevel", "WaitTime"],
        [[lv, fmt_float(melt_seconds(lv))] for lv in range(1, MAX_LEVEL + 1)])
    t["units"] = table(
        ["divisions by 1000 minus one", "suffix"],
        ["UnitsID", "Part"],
        [[i, u] for i, u in enumerate(UNITS)])
    orders = []
    for kind, name in enumerate(FLOOR_KINDS):
        for li, level in enumerate(ORDER_LEVELS):
            for v in range(4):
                oid = (kind + 1) * 100 + li * 4 + v
                if oid == 100:
                    orders.append([oid, name, level, 1, TUTORIAL_EXP, TUTORIAL_COIN])
                    continue
                coin = int(math.floor(ORDER_BASE[v] * order_per_weapon(kind, level) * ORDER_FACTOR[v] + 0.5))
                orders.append([oid, name, level, ORDER_BASE[v], order_exp(kind, level, v), coin])
    t["order"] = table(
        ["order", "weapon kind", "weapon level", "base quantity", "experience", "coins for the base quantity"],
        ["OrderID", "NeedType", "Level", "NeedNum", "GetEXP", "GetCoin"],
        orders)
    t["build"] = table(
        ["building", "kind", "highest level", "description"],
        ["BuildID", "BuildType", "MaxLevel", "Desc"],
        [[i + 1, k, MAX_LEVEL, d] for i, (k, d) in enumerate(zip(BUILD_KINDS, [
            "Forges swords", "Forges axes", "Forges shields", "Forges daggers", "Forges rings",
            "Digs ore", "Carries ore to the furnace", "Melts ore into ingots",
            "Sells the weapons"]))])
    t["floorlevel"] = table(
        ["floor level", "factory", "unused", "coins per weapon", "price of the next minecar, carriage or furnace level",
         "seconds per weapon"],
        ["FloorLevel", "FactoryType", "UnLockTime", "GetCoin", "NeedCoin", "NeedSpeed"],
        [[lv, FACTORY, 0, floor_gain(lv), level_price(lv), fmt_float(floor_seconds(lv))]
         for lv in range(LEVEL_ROWS)])
    t["miner"] = table(
        ["shaft level", "seconds per dig", "ore per dig"],
        ["MinerLevel", "NeedTime", "TakeNum"],
        [[lv, fmt_float(mine_seconds(lv)), mine_load(lv)] for lv in range(1, MAX_LEVEL + 1)])
    infos = []
    for kind, name in enumerate(FLOOR_KINDS):
        # Levels 0..MAX_LEVEL: nothing buys past the top, but the upgrade panel still compares the
        # coins with the top level's row before it says "Level is Max".
        for lv in range(MAX_LEVEL + 1):
            infos.append([(kind + 1) * 100 + lv, lv, name, FACTORY, 0, floor_gain(lv + 1),
                          floor_price(kind, lv), fmt_float(floor_seconds(lv + 1))])
    t["floorinfo"] = table(
        ["row", "current level", "floor kind", "factory", "unused", "coins per weapon at the next level",
         "price of the next level (at 0: the unlock)", "seconds per weapon at the next level"],
        ["InfoID", "FloorLevel", "FloorType", "FactoryType", "UnLockTime", "GetCoin", "NeedCoin", "NeedSpeed"],
        infos)
    t["horse"] = table(
        ["carriage level", "weapons per trip", "seconds waiting at the route's end"],
        ["HorseLevel", "TakeNum", "WaitTime"],
        [[lv, horse_load(lv), horse_wait(lv)] for lv in range(1, MAX_LEVEL + 1)])
    return t


# --- pacing model ------------------------------------------------------------------------------
# A rate model of the whole chain with timings measured in the scene (a new game polled with the
# headless `state` every tenth of a second; see README.md). Orders and board sales are left out
# (they only add coins), apart from the tutorial order. The balance itself is judged by the bot's
# play: scripts/balance.

WALK = 4.4      # a miner's walk out, to the cart and back in, seconds (measured: 4.3 to 4.5)
ROLL = 2.8      # the minecar train's trip to the furnace and back, seconds, with a ten-ore unload
ROUTE = 14.4    # the carriage's drive along its route, seconds, without stops (one floor: 21.4 a trip)
STOP = 2.0      # what each further floor adds to a carriage trip, seconds (five floors: 25 a trip)
START = 37.0    # from buying the free floor to the first coins (the tutorial order's)
FPS = 60.0
SAVE_FOR_FLOOR = 180.0  # the player saves for the next floor once it costs at most this much income


def cart_capacity(level):
    q = MAX_LEVEL // 4
    k, r = level // q, level % q
    if k > 3:
        return 4 * 50
    return 50 * k + (r * 10 if r >= 1 else 10)


def rates(s):
    floors = [lv for lv in s["floor"] if lv > 0]
    if not floors:
        return 0.0
    mine = sum(mine_load(lv) / (mine_seconds(lv) + WALK) for lv in s["mine"] if lv > 0)
    cap = cart_capacity(s["minecar"])
    unload = 0.1 - 0.0025 * s["minecar"]
    ore = cap / (cap / mine + ROLL + cap * unload)
    ingots = min(ore, 1.0 / melt_seconds(s["furnace"]))
    share = ingots / len(floors)            # the furnace serves the floors in turn
    made = [min(share, 1.0 / floor_seconds(lv)) for lv in floors]
    value = sum(m * floor_gain(lv) for m, lv in zip(made, floors))
    load = horse_load(s["carriage"])
    step = 1 if load < 50 else load // 50
    trip = ROUTE + STOP * (len(floors) - 1) + horse_wait(s["carriage"]) + math.ceil(load / step) * 8 / FPS
    sold = min(sum(made), load / trip)
    return value * sold / sum(made)


def offers(s):
    out = []
    unlocked = sum(1 for lv in s["floor"] if lv > 0)
    for k, lv in enumerate(s["floor"]):
        if lv == 0 and k == unlocked:
            out.append(("unlock " + FLOOR_KINDS[k], floor_price(k, 0), ("floor", k), True))
        elif 0 < lv < MAX_LEVEL:
            out.append((FLOOR_KINDS[k] + " " + str(lv + 1), floor_price(k, lv), ("floor", k), False))
    for i, lv in enumerate(s["mine"]):
        if lv == 0:
            out.append(("unlock shaft " + str(i), 500 * 10 ** i, ("mine", i), False))
        elif lv < MAX_LEVEL:
            out.append(("shaft %d %d" % (i, lv + 1), lv * (level_price(1) * 10 ** i // 5), ("mine", i), False))
    if s["minecar"] < MAX_LEVEL:
        out.append(("minecar %d" % (s["minecar"] + 1), level_price(s["minecar"]), ("minecar",), False))
    if s["furnace"] < MAX_LEVEL:
        out.append(("furnace %d" % (s["furnace"] + 1), level_price(int(s["furnace"] * 1.2)), ("furnace",), False))
    if s["carriage"] < MAX_LEVEL:
        out.append(("carriage %d" % (s["carriage"] + 1), level_price(s["carriage"]), ("carriage",), False))
    return out


def bought(s, key):
    n = {"floor": list(s["floor"]), "mine": list(s["mine"]),
         "minecar": s["minecar"], "furnace": s["furnace"], "carriage": s["carriage"]}
    if len(key) == 2:
        n[key[0]][key[1]] += 1
    else:
        n[key[0]] += 1
    return n


def simulate():
    """The purchases of a sensible player: saves for the next floor when it costs at most three
    minutes of income, buys anything that costs at most 20 seconds of income, and otherwise buys
    what raises the income most per coin."""
    s = {"floor": [1, 0, 0, 0, 0], "mine": [1, 0, 0], "minecar": 1, "furnace": 1, "carriage": 1}
    t, coins, tutorial = START, 0.0, TUTORIAL_COIN
    log = []
    while True:
        choice = offers(s)
        if not choice:
            return log
        income = rates(s)
        unlock = [o for o in choice if o[3]]
        cheap = [o for o in choice if not o[3] and o[1] <= 20 * income]
        if unlock and unlock[0][1] <= coins + SAVE_FOR_FLOOR * income:
            pick = unlock[0]
        elif cheap:
            pick = min(cheap, key=lambda o: o[1])
        else:
            pick = max(choice, key=lambda o: (rates(bought(s, o[2])) - income) / max(o[1], 1))
            if rates(bought(s, pick[2])) <= income:
                pick = min(choice, key=lambda o: o[1])
        name, price, key, _ = pick
        if coins < price:
            wait = (price - coins) / income
            if tutorial and t + wait > 60.0:   # the tutorial order pays a minute in
                coins += max(0.0, 60.0 - t) * income + tutorial
                t, tutorial = max(t, 60.0), 0
                wait = max(0.0, (price - coins) / income)
            t += wait
            coins = max(coins, price)
        coins -= price
        s = bought(s, key)
        log.append((t, name, price, rates(s)))


def clock(seconds):
    seconds = int(seconds)
    d, rest = divmod(seconds, 86400)
    return "%dd %02d:%02d:%02d" % (d, rest // 3600, rest % 3600 // 60, rest % 60)


def pacing():
    log = simulate()
    first_half_hour = [e for e in log if e[0] <= 1800]
    gaps = [b[0] - a[0] for a, b in zip(first_half_hour, first_half_hour[1:])]
    floors = [e for e in log if e[1].startswith("unlock ") and e[1][7:] in FLOOR_KINDS]
    print("first purchase:              %s (%s)" % (clock(log[0][0]), log[0][1]))
    print("purchases in 30 minutes:     %d, longest wait %d s" % (len(first_half_hour), max(gaps)))
    for e in floors:
        print("%-28s %s" % (e[1] + ":", clock(e[0])))
    last = {k: "%s %d" % (k, MAX_LEVEL) for k in FLOOR_KINDS}
    last.update({"Mine": "shaft * %d" % MAX_LEVEL, "Minecar": "minecar %d" % MAX_LEVEL,
                 "Meltingfurnace": "furnace %d" % MAX_LEVEL, "Carriage": "carriage %d" % MAX_LEVEL})
    for kind in BUILD_KINDS:
        label = last[kind]
        done = [e[0] for e in log if e[1] == label or
                (label.startswith("shaft") and e[1].startswith("shaft") and e[1].endswith(" %d" % MAX_LEVEL))]
        if kind == "Mine" and len(done) < 3:
            continue
        if done:
            print("%-28s %s" % (kind + " at level %d:" % MAX_LEVEL, clock(max(done))))
    print("everything at level %d:      %s, income then %.0f coins/s" % (MAX_LEVEL, clock(log[-1][0]), log[-1][3]))
    print("coins spent in all:          %d" % sum(e[2] for e in log))


def main(argv):
    tables = build_tables()
    if "--pacing" in argv:
        pacing()
        return 0
    check = "--check" in argv
    stale = []
    for name, text in tables.items():
        path = os.path.join(OUT, name + ".txt")
        data = text.encode("utf-8")
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("tables that differ from tools/refdata.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
