#pragma once
#include <iosfwd>
#include <limits>

#include "app/BotStrategy.h"

class HeadlessDriver;

// The player bot's loop: it looks at the game every few game seconds, lets the strategy act through
// the headless commands, and writes one progress line per game minute (time, coins, coins per
// minute, player level, floors, what it bought) to `out`, and the same as a CSV row to `report`.
class Autoplay {
public:
    // Game seconds between two looks; the player never waits longer than a game minute.
    static constexpr double kLookSeconds = 5;
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    Autoplay(HeadlessDriver& driver, int screenWidth, int screenHeight);

    // Plays for `seconds` of game time (kForever: until RequestStop). Paced, it keeps one game
    // second to one second of the wall clock, as a player leaving the game running would see it.
    // Returns 0, or 2 when the game's state could not be read.
    int Run(double seconds, bool paced, std::ostream& out, std::ostream* report, std::ostream& err);

    // Ends a running Run at its next look (safe to call from a signal handler).
    static void RequestStop();

    // The CSV's first line.
    static const char* ReportHeader();

private:
    HeadlessDriver& driver_;
    BotStrategy strategy_;
};
