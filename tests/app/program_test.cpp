// Runs the real forgeworks program headless, the way scripts and bots use it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store/PreferenceStore.h"
#include "support/ProgramTest.h"

namespace fs = std::filesystem;
using test::ProgramTest;

// Starts the built game as a separate process, feeds it command lines and judges it from outside:
// by exit status, the JSON documents on its output, its own lines on the error stream and the
// files it leaves in the save directory. Most tests go through Run with a script and optional
// program options. JsonLines then yields the printed documents in order, so adding or moving a
// printing command in a script shifts the indexes used below it. Runs in one test share the save
// under dir_, so a later run continues the earlier game unless the test deletes that directory
// first.
TEST_F(ProgramTest, StatePrefsAndARestartReadingTheSameSave) {
    Result first = Run("run 1\nprefs\nstate\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    auto docs = JsonLines(first.out);
    ASSERT_EQ(docs.size(), 2u) << first.out;
    const nlohmann::json& state = docs[1];
    EXPECT_EQ(state["gameState"], "Battle");
    EXPECT_EQ(state["frame"], 61);  // the start-up frame plus one second at 60 frames per second
    EXPECT_NEAR(state["time"].get<double>(), 61.0 / 60.0, 1e-4);

    Result second = Run("prefs\n");
    ASSERT_EQ(second.status, 0) << second.err;
    auto again = JsonLines(second.out);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], docs[0]);
}

namespace {

// The lines the program wrote itself, not the log's echo.
std::vector<std::string> ProgramLines(const std::string& err) {
    // Searching backwards from position 0 can match only at the very start of a line, so a log
    // line that merely contains the prefix further in is not counted.
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("forgeworks: ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace

// Each bad command ends the run with status 2 and one bounded line that names it, quoting what was
// typed with control bytes escaped; what the game saved before it is kept.
TEST_F(ProgramTest, BadCommandsGiveOneBoundedEscapedLineAndKeepTheSave) {
    // Hidden until the floor before it is bought (only the sword floor is).
    const std::string sign2 = "Factory_1(Clone)/FloorUnlock/2/unlock-UI/capacity-4/imgBG/btnUnlock";
    // At 500000 bytes this stays under the 1048576-byte line limit, so it reaches the command
    // parser and tests how a message shortens its quote: 200 characters, then the full length.
    // With "/a" appended the path is 500002 bytes. The case with 2097152 blanks is the one that
    // breaks the line limit itself.
    const std::string huge(500000, 'x');
    struct Case {
        std::string line;
        std::string message;
        std::string options = "";
    } cases[] = {
        {"jump 3", "line 2: unknown command \"jump\""},
        {"run soon", "run: bad number of seconds \"soon\" (expected 0 to 1000000)"},
        {"run 1e15", "run: bad number of seconds \"1e15\""},
        {"run 1e300", "run: bad number of seconds \"1e300\""},
        {"run -1", "run: bad number of seconds \"-1\""},
        {"run nan", "run: bad number of seconds \"nan\""},
        {"run 200000", "run: 200000 seconds at 1000 frames per second are more than 100000000 frames", "--fps 1000"},
        {"frames 100000000000", "frames: bad number of frames \"100000000000\" (expected a whole number from 0 to 100000000)"},
        {"frames -4", "frames: bad number of frames \"-4\""},
        {"frames 1.5", "frames: bad number of frames \"1.5\""},
        {"inspect Nowhere/At/All", "inspect: no object at \"Nowhere/At/All\": no object named \"Nowhere\" in the scene"},
        {"inspect Tunnel/2[x]", "inspect: bad path \"Tunnel/2[x]\": bad index in \"2[x]\""},
        {"inspect Tunnel/2 extra", "inspect: expected inspect PATH"},
        {"state now", "state: expected no argument"},
        {"inspect \"Tunnel/2", "line 2: a double quote is not closed"},
        {"key Banana", "key: unknown key \"Banana\""},
        {"key \x1b[2J\x07red", "key: unknown key \"\\x1B[2J\\x07red\""},
        {"key \xff\xfe\xc2\x9b", "key: unknown key \"\\xFF\\xFE\\xC2\\x9B\""},
        {"click " + sign2, "click: the button at \"" + sign2 + "\" is inactive"},
        {"click Tunnel/2", "click: no button at \"Tunnel/2\""},
        {"touch down 100 5 5", "touch: bad finger \"100\" (expected 0 to 99)"},
        {"pointer press 5 5", "pointer: expected down, move or up, got \"press\""},
        {"pointer down five 5", "pointer: bad coordinates \"five\" \"5\""},
        {huge, "unknown command \"" + huge.substr(0, 200) + "\"\u2026 (500000 bytes)"},
        {"inspect " + huge + "/a", "inspect: no object at \"" + huge.substr(0, 200) + "\"\u2026 (500002 bytes)"},
        {"run 1 " + std::string(2 << 20, ' '), "line 2: longer than 1048576 bytes, the most one command line may hold"},
    };
    const std::string buy = "click Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock\n";
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "save");
        Result r = Run(buy + c.line + "\nquit\n", c.options);
        // Failure messages show at most 40 characters of the command, since some cases are
        // hundreds of thousands of bytes long.
        const std::string shown = c.line.substr(0, 40);
        EXPECT_EQ(r.status, 2) << shown;
        auto lines = ProgramLines(r.err);
        // The count must stop the test when it is wrong, because the checks below read the first
        // element.
        ASSERT_EQ(lines.size(), 1u) << shown << "\n" << r.err.substr(0, 2000);
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0].substr(0, 2000);
        EXPECT_LT(lines[0].size(), 1000u) << shown;
        // Where char is signed, the bytes of UTF-8 text such as the ellipsis are negative. The
        // test for ch >= 0 keeps them from being counted as control bytes.
        EXPECT_EQ(std::count_if(lines[0].begin(), lines[0].end(), [](char ch) { return ch >= 0 && ch < 0x20; }), 0)
            << lines[0];
        // The sword floor bought before the bad line is in the save.
        Result after = Run("prefs\n");
        // The run before this one used the same directory without clearing it, so these values
        // come from the save that the failed run left behind.
        auto prefs = JsonLines(after.out);
        ASSERT_EQ(prefs.size(), 1u) << after.err;
        EXPECT_EQ(prefs[0]["Floor_Sword"], 1) << shown;
    }
    // Comparing the whole list also proves that nothing else was reported. Status 2 is thus shared
    // by an unreadable script, a bad option and a bad command.
    Result missing = Run("", "--script /nonexistent/file.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(ProgramLines(missing.err), std::vector<std::string>{"forgeworks: cannot read script file \"/nonexistent/file.txt\""});
    Result badOption = Run("", "--fps fast");
    EXPECT_EQ(badOption.status, 2);
    EXPECT_NE(badOption.err.find("bad number for --fps: fast"), std::string::npos);
}

// Taps, drags and raw presses reach the interface and the scene as a player's would: the strip's
// button rises the strip when pressed and released on it, and not when released elsewhere.
TEST_F(ProgramTest, TapDragPointerAndTouchPressAsAPlayerWould) {
    const std::string up = "Win_BattleWindow/Root/OrderBG/btnUP";
    const std::string sign0 = "Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock";
    // The press points are asked of the program in a run of its own instead of being written down
    // here, so the raw pointer and touch cases follow the layout if a button moves.
    Result where = Run("inspect " + up + "\ninspect " + sign0 + "\n");
    auto points = JsonLines(where.out);
    ASSERT_EQ(points.size(), 2u) << where.err;
    // Formats a document's screen point as the "X Y" that the pointer and touch commands take,
    // optionally shifted to the right.
    auto at = [](const nlohmann::json& doc, float dx = 0) {
        return std::to_string(doc["screenPoint"][0].get<float>() + dx) + " " +
               std::to_string(doc["screenPoint"][1].get<float>());
    };
    // The shift of 4 stands for a slightly unsteady press: the pointer moves between down and up
    // but is still on the button, so the press must count.
    const std::string onUp = at(points[0]), besideUp = at(points[0], 4), onSign = at(points[1]);
    struct Case {
        std::string script;
        bool raised;
        int frame;  // after the start-up frame
    } cases[] = {
        {"tap " + up, true, 3},
        {"drag " + up + " " + up, true, 13},
        {"drag " + up + " " + sign0, false, 13},
        {"drag " + sign0 + " " + up, false, 13},
        {"pointer down " + onUp + "\npointer move " + besideUp + "\npointer up " + besideUp, true, 4},
        {"pointer down " + onUp + "\npointer up " + onSign, false, 3},
        {"touch down 0 " + onUp + "\ntouch move 0 " + besideUp + "\ntouch up 0 " + besideUp, true, 4},
        {"touch down 3 " + onSign + "\ntouch up 3 " + onUp, false, 3},
    };
    for (const Case& c : cases) {
        // Clearing the save gives each gesture a new game, so the strip and the floors never start
        // from what an earlier case did.
        fs::remove_all(dir_ / "save");
        Result r = Run(c.script + "\nstate\n");
        ASSERT_EQ(r.status, 0) << c.script << "\n" << r.err;
        auto docs = JsonLines(r.out);
        ASSERT_EQ(docs.size(), 1u) << r.out;
        EXPECT_EQ(docs[0]["isUP"], c.raised) << c.script;
        // The number includes the start-up frame. A down and an up end at frame 3 and a down, move
        // and up at frame 4, one frame for each command; a tap also ends at 3, and a drag at 13,
        // having taken 12 frames.
        EXPECT_EQ(docs[0]["frame"], c.frame) << c.script;
    }
    // A scene button, through the factory camera.
    fs::remove_all(dir_ / "save");
    // A new game has no floors, so a count of one afterwards can only come from this tap.
    Result bought = Run("tap " + sign0 + "\nstate\n");
    ASSERT_EQ(bought.status, 0) << bought.err;
    auto docs = JsonLines(bought.out);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]["floors"].size(), 1u);
}

// Headless checks do only what a player can: nothing hidden or off the screen is pressed.
TEST_F(ProgramTest, PressesAPlayerCouldNotMakeAreRefused) {
    const std::string up = "Win_BattleWindow/Root/OrderBG/btnUP";
    const std::string sign1 = "Factory_1(Clone)/FloorUnlock/1/unlock-UI/capacity-4/imgBG/btnUnlock";
    // The third mine shaft lies just past the right edge of a new game's view.
    const std::string offScreen = "the object at \"Tunnel/2\" is off the screen: the point (547.5";
    // The text is cut off inside the number on purpose, as the check looks for a substring: 547.5
    // is already past the 540-wide screen, and the remaining digits and the height are left open.
    struct Case {
        std::string line;
        std::string message;
        std::string options = "";
    } cases[] = {
        {"tap Tunnel/2", "tap: " + offScreen},
        {"drag " + up + " Tunnel/2", "drag: " + offScreen},
        {"drag Tunnel/2 " + up, "drag: " + offScreen},
        {"tap " + sign1, "tap: the object at \"" + sign1 + "\" is not shown (inactive)"},
        {"pointer down -1 100", "pointer: the point (-1, 100) lies outside the 540x960 screen"},
        {"pointer move 540.5 100", "pointer: the point (540.5, 100) lies outside the 540x960 screen"},
        {"pointer up 100 961", "pointer: the point (100, 961) lies outside"},
        {"pointer down nan 5", "pointer: the point (NaN, 5) lies outside"},
        {"touch down 0 5 inf", "touch: the point (5, Infinity) lies outside"},
        {"touch move 1 -0.5 5", "touch: the point (-0.5, 5) lies outside"},
        {"pointer down 400 100", "pointer: the point (400, 100) lies outside the 360x640 screen", "--screen 360x640"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.line + "\nstate\n", c.options);
        EXPECT_EQ(r.status, 2) << c.line;
        // The state command that follows the bad line would print a document. Empty output
        // therefore shows that the run stopped at the refused press and did not carry on.
        EXPECT_TRUE(JsonLines(r.out).empty()) << c.line;
        auto lines = ProgramLines(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.line << "\n" << r.err;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    // The corners themselves are on the screen.
    Result corners = Run("pointer down 0 0\npointer move 540 960\npointer up 540 960\ntouch down 0 0 960\ntouch up 0 540 0\n");
    // Both ends of each range count as inside: 540 and 960 are accepted here, while 540.5 and 961
    // are refused in the cases above.
    EXPECT_EQ(corners.status, 0) << corners.err;
}

// Started by hand without a display, the program says that it now reads commands and how; help
// prints the command table that --help ends with.
TEST_F(ProgramTest, WithoutADisplayAScriptFromStandardInputIsReadAndHelpListsTheCommands) {
    // The command is put together by hand because the test depends on the environment: both
    // display variables are removed and SDL gets its dummy video driver. Input, output and errors
    // go through separate files so that each can be compared alone.
    fs::path in = dir_ / "in.txt", out = dir_ / "out.txt", err = dir_ / "err.txt";
    std::ofstream(in) << "help\nquit\n";
    const std::string binary = std::string("'") + FORGEWORKS_BINARY + "'";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " + binary + " --script - --save '" +
                            (dir_ / "save").string() + "' <'" + in.string() + "' >'" + out.string() + "' 2>'" +
                            err.string() + "'";
    // std::system returns a wait status, not an exit code, so it has to be checked with WIFEXITED
    // before WEXITSTATUS has a meaning.
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << Read(err);
    // The comparison covers the full list, so both notices must appear once, in this order, with
    // no other line from the program.
    EXPECT_EQ(ProgramLines(Read(err)),
              (std::vector<std::string>{"forgeworks: no display found; running headless",
                                        "forgeworks: reading headless commands from standard input, one per line; "
                                        "type help for the list, quit to end (see also --help)"}));
    const std::string help = Read(out);
    // Each entry begins with a line break and two blanks and ends with a blank, so it matches a
    // command at the start of a table row and not the same word inside a description.
    for (const char* usage : {"\n  run S ", "\n  tap PATH ", "\n  drag PATH1 PATH2 ", "\n  pointer down|move|up X Y ",
                              "\n  touch down|move|up ID X Y ", "\n  help ", "\n  quit "})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;

    int status = std::system((binary + " --help >'" + out.string() + "'").c_str());
    EXPECT_EQ(status, 0);
    const std::string usage = Read(out);
    // Without this check a usage text shorter than the help would make the unsigned subtraction
    // below wrap around, and substr would throw instead of the test failing plainly.
    ASSERT_GE(usage.size(), help.size());
    EXPECT_EQ(usage.substr(usage.size() - help.size()), help);
}

// With no display and neither --headless nor --script, the bot plays at the game's pace instead of
// the program waiting on standard input; it says so, and an interrupt ends it with the save kept.
TEST_F(ProgramTest, WithoutADisplayTheBotPlaysUntilInterrupted) {
    // The pipe carries the child's error stream to the test, which has to follow it while the
    // program is still running. Run returns only once the program has ended, so it cannot be used
    // here.
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const std::string save = (dir_ / "save").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // After the copy onto standard error both original descriptors are closed, leaving
        // standard error as the child's only hold on the pipe.
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        close(err[1]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Standard input is empty from the start, so a program that read commands from it would
        // not wait. Status 127 marks a failed set-up, and _exit leaves without running the exit
        // handlers inherited from the test process.
        if (freopen("/dev/null", "r", stdin) == nullptr || freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execl(FORGEWORKS_BINARY, FORGEWORKS_BINARY, "--save", save.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent has to give up its own write end. While it is open, read never reports the end of
    // the stream, and a child that died early would leave the loop below waiting forever.
    close(err[1]);
    // Read what it says until the bot's line; a read blocks, it does not sleep.
    std::string said;
    char buffer[512];
    // The search runs over all text gathered so far, because one read may return only part of a
    // line. End of stream or a read error leaves the loop, and the checks further down then fail
    // with what was said.
    while (said.find("player bot") == std::string::npos) {
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    // The signal is sent only after the bot has announced itself, so it arrives when the program
    // has already chosen this mode.
    kill(child, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    close(err[0]);
    // A process killed by the signal's default action would not count as exited. Passing here
    // means that the program caught the interrupt and ended by itself, and the next check that it
    // did so with status 0.
    ASSERT_TRUE(WIFEXITED(raw)) << said;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << said;
    EXPECT_NE(said.find("forgeworks: no display found; running headless\n"), std::string::npos) << said;
    EXPECT_NE(said.find("a player bot plays the game at its own pace"), std::string::npos) << said;
    EXPECT_EQ(said.find("reading headless commands"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(dir_ / "save" / "prefs.sqlite3"));
}

// A path with a blank in one of its names is given in double quotes.
TEST_F(ProgramTest, QuotedPathsKeepTheirBlanks) {
    Result r = Run("inspect \"Tunnel/1/capacity-4/imgBG/imgProgressBG (1)\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 1u) << r.out;
    EXPECT_EQ(docs[0]["name"], "imgProgressBG (1)");

    // Without quotes the blank splits the path, so "(1)" arrives as a second argument and the
    // command is refused before any object is looked up.
    Result unquoted = Run("inspect Tunnel/1/capacity-4/imgBG/imgProgressBG (1)\n");
    EXPECT_EQ(unquoted.status, 2);
    EXPECT_NE(unquoted.err.find("inspect: expected inspect PATH"), std::string::npos) << unquoted.err;
}

TEST_F(ProgramTest, LogPrintsOnlyNewLines) {
    Result r = Run("log\nlog\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Equal first and last positions mean at most one occurrence. They are also equal when the
    // text is missing altogether, so the next check is needed to show that it was printed at all.
    EXPECT_EQ(r.out.find("Launch Awake Begin"), r.out.rfind("Launch Awake Begin"));
    EXPECT_NE(r.out.find("[info]  Launch Awake Begin......"), std::string::npos);
}

TEST_F(ProgramTest, ANewGameBuysTheSwordFloorByItsSignAndCannotAffordTheAxe) {
    const std::string sign = "Factory_1(Clone)/FloorUnlock/";
    const std::string button = "/unlock-UI/capacity-4/imgBG/btnUnlock";
    // Eight commands here print a document and the clicks and the run print none: 0 and 1 are the
    // states around the purchase, 2 the floor's house, 3 the axe's price, 4 the prefs, 5 the
    // finger, and 6 and 7 the state and prefs after the axe was refused.
    Result r = Run("state\nclick " + sign + "0" + button + "\nstate\ninspect Factory_1(Clone)/Floor/Floor(Clone)/House\n" +
                   "inspect " + sign + "1/unlock-UI/capacity-4/imgBG/imgCoin/txtCoin\nprefs\n" +
                   "inspect Win_BattleWindow/Root/OrderBG/imgOrderBG/Finger\nclick " + sign + "1" +
                   button + "\nrun 0.1\nstate\nprefs\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 8u) << r.out;
    EXPECT_EQ(docs[0]["unlockSign"], 0);
    EXPECT_TRUE(docs[0]["floors"].empty());
    EXPECT_EQ(docs[0]["isOnTeach"], true);

    const nlohmann::json& bought = docs[1];
    ASSERT_EQ(bought["floors"].size(), 1u);
    EXPECT_EQ(bought["floors"][0]["floorType"], "Sword");
    EXPECT_EQ(bought["floors"][0]["level"], 1);
    EXPECT_EQ(bought["unlockSign"], 1);
    EXPECT_EQ(docs[2]["localPosition"], nlohmann::json::array({0.0, 0.0, 0.0}));
    const auto& played = docs[2]["animator"]["played"];
    EXPECT_NE(std::find(played.begin(), played.end(), "FloorShow"), played.end()) << docs[2];
    EXPECT_NE(docs[3]["text"], "0");  // the axe's price
    EXPECT_EQ(docs[4]["Floor_Sword"], 1);
    EXPECT_EQ(docs[5]["activeInHierarchy"], true);  // the tutorial points at the first order slot

    // Too few coins: the tip, and nothing bought.
    EXPECT_EQ(docs[6]["floors"].size(), 1u);
    EXPECT_EQ(docs[6]["unlockSign"], 1);
    EXPECT_EQ(docs[7]["Floor_Axe"], 0);
    const auto& windows = docs[6]["windows"];
    EXPECT_NE(std::find(windows.begin(), windows.end(), "MsgTipWindow"), windows.end()) << docs[6];
    std::ifstream events(dir_ / "save" / "analytics.jsonl");
    std::string line;
    int builds = 0;
    while (std::getline(events, line)) builds += line.find("\"Build\"") != std::string::npos;
    EXPECT_EQ(builds, 1);
}

TEST_F(ProgramTest, MainScreenStripPlayTimeAndTheExperienceKey) {
    // Each run of 61 seconds goes just past one full minute. The first passes with the strip
    // raised and must raise only comTime, the second with it lowered and must raise only idleTime.
    Result r = Run(
        "state\nclick Win_BattleWindow/Root/OrderBG/btnUP\nrun 61\nstate\n"
        "click Win_BattleWindow/Root/OrderBG/btnUP\nrun 61\nstate\nkey A\nrun 1\nstate\nprefs\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 5u) << r.out;
    EXPECT_EQ(docs[0]["windows"], nlohmann::json::array({"BattleWindow"}));
    EXPECT_EQ(docs[0]["level"], 1);
    EXPECT_EQ(docs[0]["exp"], 0);
    EXPECT_EQ(docs[1]["isUP"], true);
    EXPECT_EQ(docs[1]["comTime"], 1);
    EXPECT_EQ(docs[1]["idleTime"], 0);
    EXPECT_EQ(docs[2]["isUP"], false);
    EXPECT_EQ(docs[2]["comTime"], 1);
    EXPECT_EQ(docs[2]["idleTime"], 1);
    EXPECT_EQ(docs[3]["level"], 5);  // 500 experience from level 1: levels 1 to 4 fill, 4 of 199 remain
    EXPECT_EQ(docs[3]["exp"], 4);
    EXPECT_EQ(docs[4]["Level"], 5);
    EXPECT_EQ(docs[4]["EXP"], 4);

    // Each minute is reported once, with only its own counter.
    std::vector<nlohmann::json> reports;
    for (const auto& e : JsonLines(Read(dir_ / "save" / "analytics.jsonl")))
        if (e["event"] == "TimeCount") reports.push_back(e["properties"]);
    // The list is compared as a whole, so a third report, a different order or an extra counter
    // within a report would fail. The JSON library turns each inner pair of name and value into an
    // object.
    EXPECT_EQ(reports, (std::vector<nlohmann::json>{{{"CombineTime", 1}}, {{"IdleTime", 1}}}));
}

// The idle loop through the driver: buy the free sword floor and let the chain earn by itself.
TEST_F(ProgramTest, ANewGameWithTheSwordFloorEarnsCoinsThroughTheChain) {
    Result r = Run(
        "run 1\n"
        "click Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock\n"
        "run 300\nstate\nrun 300\nstate\nprefs\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 3u) << r.out;
    const nlohmann::json& state = docs[1];
    // The two states are 300 seconds apart with no command between them but the run, so the growth
    // comes from the chain and not from a press.
    EXPECT_GT(state["coin"].get<double>(), docs[0]["coin"].get<double>());
    EXPECT_GT(state["coin"].get<double>(), 0);
    ASSERT_EQ(state["mines"].size(), 3u);
    EXPECT_EQ(state["mines"][0]["level"], 1);
    EXPECT_EQ(state["mines"][1]["minerState"], "Close");
    EXPECT_EQ(state["minecar"]["level"], 1);
    ASSERT_EQ(state["minecar"]["carts"].size(), 4u);
    EXPECT_EQ(state["minecar"]["carts"][0]["maxNum"], 10);
    EXPECT_EQ(state["minecar"]["carts"][1]["minecarState"], "Hide");
    EXPECT_EQ(state["furnace"]["level"], 1);
    EXPECT_EQ(state["carriage"]["maxNum"], 15);
    const nlohmann::json& prefs = docs[2];
    for (const char* key : {"Mine_0", "Mine_1", "Mine_2", "Minecar", "MeltingLevel", "MeltingNum", "Carriage",
                            "HorseTakeCoin"})
        EXPECT_TRUE(prefs.contains(key)) << key;
    // No time is run between the last state and the prefs command, so the saved numbers must equal
    // the live ones exactly.
    EXPECT_EQ(prefs["MeltingNum"], state["furnace"]["num"]);
    EXPECT_EQ(prefs["HorseTakeCoin"], state["carriage"]["curCoin"]);
}

// What a broken table or a damaged save makes the program print: each problem once, bounded and
// escaped, and a start error that only counts them.
TEST_F(ProgramTest, BrokenTablesAndDamagedCoinsArePrintedOnceAndBounded) {
    // The table is damaged in a copy of the assets, so the source tree and the other tests keep
    // the good one.
    const fs::path assets = dir_ / "assets";
    fs::copy(FORGEWORKS_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    std::string table = Read(assets / "refdata" / "floorlevel.txt");
    // The leading line break ties the match to the start of a row, so an id such as 17 cannot
    // match. The third cell, 0, is then replaced by a word.
    const std::string row = "\n7\t1\t0\t";
    ASSERT_NE(table.find(row), std::string::npos);
    table.replace(table.find(row), row.size(), "\n7\t1\tsoon\t");
    std::ofstream(assets / "refdata" / "floorlevel.txt", std::ios::binary | std::ios::trunc) << table;
    Result broken = Run("quit\n", "--assets '" + assets.string() + "'");
    EXPECT_EQ(broken.status, 2);
    // Counts the places where the text occurs, moving on one character after each hit, so a
    // problem that was printed twice gives 2 and fails.
    auto times = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = broken.err.find(text); at != std::string::npos; at = broken.err.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("table floorlevel, row 7, column UnLockTime: \"soon\" is not a whole number"), 1u) << broken.err;
    EXPECT_EQ(times("the data tables are broken: 1 problem, logged above"), 1u) << broken.err;

    // A "Coin" of 10 MB with an escape sequence in it: the message quotes 200 characters of it.
    {
        // The block ends the store's life before the program starts, so the two do not have the
        // save open together.
        auto store = engine::PreferenceStore::OpenFile(dir_ / "save");
        ASSERT_NE(store, nullptr);
        store->SetString("Coin", "\x1b[2J" + std::string(10 << 20, '9') + "!");
    }
    Result damaged = Run("state\nquit\n");
    EXPECT_EQ(damaged.status, 0) << damaged.err.substr(0, 2000);
    EXPECT_LT(damaged.err.size(), 20000u);
    EXPECT_EQ(damaged.err.find('\x1b'), std::string::npos);
    EXPECT_NE(damaged.err.find("\"Coin\" is not a number: \"\\x1B[2J999"), std::string::npos) << damaged.err;
    // The length counts the whole stored value: 4 bytes of escape sequence, 10485760 nines and the
    // final mark make 10485765.
    EXPECT_NE(damaged.err.find("(10485765 bytes)"), std::string::npos);
    ASSERT_EQ(JsonLines(damaged.out).size(), 1u);
    EXPECT_EQ(JsonLines(damaged.out)[0]["coin"], 0);
}
