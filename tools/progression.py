#!/usr/bin/env python3
"""Turns the player bot's report (forgeworks --autoplay S --report FILE) into the progression report.

    python3 tools/progression.py REPORT.csv OUT.md [OUT.png]

OUT.md gets the targets of the balance, each with its measured value and a check mark, and a table
of milestones; OUT.png (with matplotlib) coins per minute on a log scale, the player level and the
purchases against game time. Exit status 1 when a target is missed.
"""
import csv
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, os.pardir, "assets", "refdata")
FLOORS = ["Sword", "Axe", "Shield", "Dagger", "Ring"]
TOP = 20
FEW_HUNDRED = 300       # the most ore or ingots that may wait in front of a stage after ten minutes
FEW_MINUTES = 300       # the longest a floor's box may wait for the carriage, seconds


def clock(seconds):
    seconds = int(round(seconds))
    d, rest = divmod(seconds, 86400)
    text = "%d:%02d:%02d" % (rest // 3600, rest % 3600 // 60, rest % 60)
    return ("%dd " % d if d else "") + text


def levels(text):
    out = {}
    for part in text.split(";"):
        name, _, level = part.strip().rpartition(" ")
        if name:
            out[name] = int(level)
    return out


def read(path):
    rows = []
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            r["t"] = float(r["time_s"])
            for k in ("coins", "coins_per_min", "level", "floors", "furnace_stock", "floor_ingots_max",
                      "box_wait_max_s", "wait_max_s", "purchases"):
                r[k] = float(r[k])
            r["bought"] = [b.strip() for b in r["bought"].split(";") if b.strip()]
            r["levels"] = levels(r["levels"])
            rows.append(r)
    return rows


def table_rows(name):
    with open(os.path.join(TABLES, name + ".txt")) as f:
        lines = f.read().splitlines()
    fields = lines[1].split("\t")
    return [dict(zip(fields, line.split("\t"))) for line in lines[2:] if line]


def remaining_cost(lv):
    """Coins still to pay for every building's top level, at the shipped prices."""
    info = {(r["FloorType"], int(r["FloorLevel"])): float(r["NeedCoin"]) for r in table_rows("floorinfo")}
    need = {int(r["FloorLevel"]): float(r["NeedCoin"]) for r in table_rows("floorlevel")}
    cost = 0.0
    for k, kind in enumerate(FLOORS):
        for level in range(lv.get(kind, 0), TOP):
            cost += info[(kind, level)]
    for i in range(3):
        level = lv.get("Mine-%d" % i, 0)
        if level == 0:
            cost += 500 * 10 ** i
            level = 1
        unit = int(need[1] * 10 ** i) // 5
        cost += sum(l * unit for l in range(level, TOP))
    for name, row in (("Minecar", lambda l: l), ("Carriage", lambda l: l), ("Meltingfurnace", lambda l: int(l * 1.2))):
        cost += sum(need[row(l)] for l in range(lv.get(name, 1), TOP))
    return cost


def mean(values):
    values = list(values)
    return sum(values) / len(values) if values else float("nan")


def window(rows, t, half):
    return mean(r["coins_per_min"] for r in rows if abs(r["t"] - t) <= half)


def first(rows, test):
    for r in rows:
        if test(r):
            return r["t"]
    return None


def first_coins(rows):
    for r in rows:
        if r.get("first_coins_s"):
            return float(r["first_coins_s"])
    return None


def evaluate(rows):
    """The targets: (what, measured, holds)."""
    end = rows[-1]["t"]
    out = []
    fc = first_coins(rows)
    out.append(("first coins within 90 s", "%s" % (clock(fc) if fc is not None else "none"), fc is not None and fc <= 90))

    early = [r for r in rows if r["t"] <= 1800]
    wait = max(r["wait_max_s"] for r in early)
    out.append(("in the first 30 minutes never more than 2 minutes without something to buy (a floor, a shaft, a level or an order)",
                "longest wait %d s" % wait, wait <= 120))

    fifth = first(rows, lambda r: r["floors"] >= 5)
    out.append(("all five floors between 40 and 90 minutes", "fifth floor at %s" % (clock(fifth) if fifth else "never"),
                fifth is not None and 2400 <= fifth <= 5400))

    topped = first(rows, lambda r: all(v >= TOP for v in r["levels"].values()) and len(r["levels"]) >= 11)
    if topped is not None:
        out.append(("every building at its top level after 2 to 5 days of play", "at %s" % clock(topped),
                    2 * 86400 <= topped <= 5 * 86400))
    else:
        last_hour = mean(r["coins_per_min"] for r in rows if r["t"] > end - 3 * 3600)
        left = remaining_cost(rows[-1]["levels"])
        projected = end + left / max(last_hour, 1e-9) * 60
        out.append(("every building at its top level after 2 to 5 days of play",
                    "not yet at %s; %.3g coins of levels left at the last three hours' %.3g coins per minute: at about %s"
                    % (clock(end), left, last_hour, clock(projected)),
                    end < 5 * 86400 and 2 * 86400 <= projected <= 5 * 86400))

    c10, c60 = window(rows, 600, 150), window(rows, 3600, 150)
    out.append(("coins per minute at 60 minutes at least 5 × the rate at 10 minutes",
                "%.0f at 10 min, %.0f at 60 min (%.1f ×), five-minute means" % (c10, c60, c60 / c10 if c10 else float("inf")),
                c10 > 0 and c60 >= 5 * c10))
    if end >= 2 * 3600:
        # Orders pay in lumps: the mean of the last quarter of the run (at most six hours) against
        # the quarter before.
        span = min(6 * 3600, end / 4)
        late, before = window(rows, end - span / 2, span / 2), window(rows, end - 1.5 * span, span / 2)
        out.append(("coins per minute still rising at %s" % clock(end),
                    "%.3g in the last %s, %.3g in the %s before" % (late, clock(span), before, clock(span)),
                    late > before))
    l3, l8 = first(rows, lambda r: r["level"] >= 3), first(rows, lambda r: r["level"] >= 8)
    out.append(("player level 3 (the second order slot) within 30 minutes", "at %s" % (clock(l3) if l3 else "never"),
                l3 is not None and l3 <= 1800))
    out.append(("player level 8 within 4 hours", "at %s" % (clock(l8) if l8 else "never"), l8 is not None and l8 <= 4 * 3600))

    after = [r for r in rows if r["t"] > 600]
    furnace = max(r["furnace_stock"] for r in after)
    ingots = max(r["floor_ingots_max"] for r in after)
    box = max(r["box_wait_max_s"] for r in after)
    out.append(("after the first 10 minutes the furnace's stock stays below a few hundred", "at most %d ore" % furnace,
                furnace < FEW_HUNDRED))
    out.append(("after the first 10 minutes every floor's ingots stay below a few hundred", "at most %d ingots" % ingots,
                ingots < FEW_HUNDRED))
    out.append(("the carriage empties every floor's box at least every few minutes",
                "longest wait %s" % clock(box), box <= FEW_MINUTES))
    return out


def milestones(rows):
    out = []
    fc = first_coins(rows)
    if fc is not None:
        out.append((fc, "first coins"))
    seen_level = 1
    for r in rows:
        for b in r["bought"]:
            if b.endswith(" floor") or b.startswith("Mine-") and " level " not in b:
                out.append((r["t"], "bought " + b))
            elif b.endswith(" level %d" % TOP):
                out.append((r["t"], b.replace(" level %d" % TOP, " at its top level")))
        for lv in (3, 8, 15, 25):
            if seen_level < lv <= r["level"]:
                out.append((r["t"], "player level %d (order slot %d)" % (lv, [3, 8, 15, 25].index(lv) + 2)))
        seen_level = max(seen_level, int(r["level"]))
    for t in (600, 3600, 4 * 3600, 24 * 3600):
        if t <= rows[-1]["t"] + 60:
            out.append((t, "%.0f coins per minute (five-minute mean)" % window(rows, t, 150)))
    return sorted(out, key=lambda m: m[0])


def plot(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    hours = [r["t"] / 3600 for r in rows]
    fig, (a, b, c) = plt.subplots(3, 1, figsize=(9, 9), sharex=True, gridspec_kw={"height_ratios": [3, 2, 2]})
    cpm = [max(r["coins_per_min"], 1) for r in rows]
    smooth = [window(rows, r["t"], 300) for r in rows]
    a.plot(hours, cpm, color="#c9a227", lw=0.6, alpha=0.5, label="per minute")
    a.plot(hours, [max(v, 1) for v in smooth], color="#8a5a00", lw=1.6, label="ten-minute mean")
    a.set_yscale("log")
    a.set_ylabel("coins per minute")
    a.legend(loc="upper left")
    a.grid(True, which="both", alpha=0.25)
    b.plot(hours, [r["level"] for r in rows], color="#2a6fb0")
    b.set_ylabel("player level")
    b.grid(True, alpha=0.25)
    c.plot(hours, [r["purchases"] for r in rows], color="#3a8a3a")
    c.set_ylabel("purchases")
    c.grid(True, alpha=0.25)
    for r in rows:
        for item in r["bought"]:
            if item.endswith(" floor"):
                for axis in (a, b, c):
                    axis.axvline(r["t"] / 3600, color="#999999", lw=0.6, ls=":")
                c.annotate(item.replace(" floor", ""), (r["t"] / 3600, r["purchases"]), fontsize=7,
                           xytext=(3, -12), textcoords="offset points")
    c.set_xscale("log")
    c.set_xlim(1 / 60, max(hours[-1], 1 / 30))
    ticks = [t for t in (1 / 60, 5 / 60, 10 / 60, 0.5, 1, 2, 4, 8, 12, 24, 48, 96) if t <= hours[-1] * 1.01]
    c.set_xticks(ticks)
    c.set_xticklabels([("%d min" % round(t * 60)) if t < 1 else ("%g h" % t) for t in ticks])
    c.set_xlabel("game time (log scale); dotted: a floor bought")
    fig.suptitle("Forgeworks: a new game played by the bot for %s" % clock(rows[-1]["t"]))
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def write(rows, targets, path, picture):
    lines = ["# Progression", "",
             "A new game played by the player bot (`forgeworks --autoplay`, fast-forwarded at `--fps 5`) for %s of"
             " game time; written by `scripts/balance`. The bot acts only through the inputs a player has: taps"
             " on buildings and signs, button clicks and drags on the merge board." % clock(rows[-1]["t"]), ""]
    if picture:
        lines += ["![Coins per minute, player level and purchases against game time](%s)" % os.path.basename(picture), ""]
    lines += ["## Targets", "", "| Target | Measured | |", "|---|---|---|"]
    for what, value, ok in targets:
        lines.append("| %s | %s | %s |" % (what, value, "✓" if ok else "✗"))
    lines += ["", "## Milestones", "", "| Game time | Milestone |", "|---|---|"]
    for t, what in milestones(rows):
        lines.append("| %s | %s |" % (clock(t), what))
    last = rows[-1]
    lines += ["", "At the end: %d coins, player level %d, %d purchases; building levels: %s." % (
        last["coins"], last["level"], last["purchases"],
        ", ".join("%s %d" % kv for kv in last["levels"].items())), ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rows = read(argv[0])
    if not rows:
        print("progression: %s holds no progress line" % argv[0], file=sys.stderr)
        return 2
    targets = evaluate(rows)
    picture = argv[2] if len(argv) > 2 else None
    if picture:
        plot(rows, picture)
    write(rows, targets, argv[1], picture)
    for what, value, ok in targets:
        print("%s %s: %s" % ("✓" if ok else "✗", what, value))
    return 0 if all(ok for _, _, ok in targets) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
