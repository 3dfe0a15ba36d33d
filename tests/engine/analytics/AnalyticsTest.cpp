/*
 * Checks the two places an analytics event goes: the list in memory and, once an output file is
 * set, a file with one JSON object per line. Analytics keeps its state in statics, so the fixture
 * resets it before and after each test and gives each test a path of its own. A test sends events,
 * then reads them back through Events or, while Analytics still has the file open, through Lines.
 * The remaining tests cover the edges: existing files, broken text, a path that cannot be opened,
 * Reset and the memory limit.
 */
#include "engine/analytics/Analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::Analytics;
using engine::Log;
using engine::LogLevel;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at once, and the counter separates tests
        // within one process. The folder is only named here, not created, so a test that needs it
        // beforehand must create it.
        dir = fs::temp_directory_path() /
              ("forgeworks-analytics-" + std::to_string(getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(counter++));
        file = dir / "analytics.jsonl";
        Analytics::Reset();
    }
    void TearDown() override {
        // Reset comes first so that Analytics lets go of the file before its folder is deleted.
        Analytics::Reset();
        std::error_code ec;
        // The error_code overload does not throw on a file system error, and a folder that was
        // never created is no error at all.
        fs::remove_all(dir, ec);
    }
    // A missing file gives an empty list, so a test fails on its line count.
    std::vector<std::string> Lines() const {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir, file;
};

TEST_F(AnalyticsTest, EventsAreKeptInMemoryInOrderWithTheirProperties) {
    Analytics::GameStarted();
    Analytics::CustomEvent("TimeCount", {{"CombineTime", 1}, {"Alpha", "x"}});
    const auto& events = Analytics::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "GameStarted");
    EXPECT_TRUE(events[0].properties.empty());
    EXPECT_EQ(events[1].name, "TimeCount");
    const Analytics::Properties expected = {{"CombineTime", 1}, {"Alpha", "x"}};
    // The properties are a sequence, so this also compares their order.
    EXPECT_EQ(events[1].properties, expected);
}

TEST_F(AnalyticsTest, EachEventIsOneFlushedJsonLine) {
    Analytics::SetOutputFile(file);  // the folder does not exist yet
    Analytics::GameStarted();
    // The inner braces hold a list of one name and value pair, which becomes the nested object
    // {"n":2.5}.
    Analytics::CustomEvent("TimeCount", {{"CombineTime", 1}, {"Alpha", {{"n", 2.5}}}, {"Name", "Кузница"}});
    const auto lines = Lines();  // read while the file is still open: each line is flushed
    ASSERT_EQ(lines.size(), 2u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

    const ordered_json started = ordered_json::parse(lines[0]);
    // The time cannot be known beforehand, so it is copied from the line itself. Comparing the
    // dumped text checks the order of the keys too.
    EXPECT_EQ(started.dump(), ordered_json({{"event", "GameStarted"},
                                            {"time", started["time"]},
                                            {"properties", ordered_json::object()}})
                                  .dump());
    const ordered_json counted = ordered_json::parse(lines[1]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : counted.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"event", "time", "properties"}));
    EXPECT_EQ(counted["event"], "TimeCount");
    EXPECT_TRUE(std::regex_match(counted["time"].get<std::string>(), iso)) << counted["time"];
    // CombineTime stands before Alpha, so a writer that sorted the keys would fail here.
    EXPECT_EQ(counted["properties"].dump(), R"({"CombineTime":1,"Alpha":{"n":2.5},"Name":"Кузница"})");
    EXPECT_EQ(lines[1].find('\n'), std::string::npos);
}

TEST_F(AnalyticsTest, TheTimeIsNowInUtc) {
    Analytics::SetOutputFile(file);
    const auto before = std::chrono::system_clock::now();
    Analytics::GameStarted();
    const std::string time = json::parse(Lines().at(0))["time"];
    std::tm tm{};
    // The format stops at the seconds, so the milliseconds and the Z stay unread and the parsed
    // time is rounded down.
    ASSERT_NE(strptime(time.c_str(), "%Y-%m-%dT%H:%M:%S", &tm), nullptr) << time;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    const auto written = std::chrono::system_clock::from_time_t(timegm(&tm));
    // Rounding down alone can cost almost a second: an event sent at 5.95 s reads as 5 s, 0.9 s
    // before a start at 5.90 s. Two seconds leave room for that.
    EXPECT_LE(std::chrono::abs(written - before), std::chrono::seconds(2)) << time;
}

TEST_F(AnalyticsTest, AnExistingFileIsAppendedTo) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the line is on disk before
    // Analytics opens the file.
    std::ofstream(file) << R"({"event":"Earlier","time":"2020-01-01T00:00:00.000Z","properties":{}})" << '\n';
    Analytics::SetOutputFile(file);
    Analytics::CustomEvent("Later", {});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["event"], "Earlier");
    EXPECT_EQ(json::parse(lines[1])["event"], "Later");
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8IsReplacedNotLost) {
    Analytics::SetOutputFile(file);
    // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character whose second
    // byte is missing. Each must come back as U+FFFD, the bytes EF BF BD.
    Analytics::CustomEvent("Bad\xff", {{"name\xfe", "value\xc3"}});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const json event = json::parse(lines[0]);
    EXPECT_EQ(event["event"], "Bad\xEF\xBF\xBD");
    EXPECT_EQ(event["properties"]["name\xEF\xBF\xBD"], "value\xEF\xBF\xBD");
}

TEST_F(AnalyticsTest, AFileThatCannotBeOpenedWarnsOnceAndKeepsEventsInMemory) {
    fs::create_directories(file);  // a folder where the file should be
    // The fixture does not clear the log, so the warning is counted from here.
    const std::size_t warnings = Log::Count(LogLevel::Warning);
    Analytics::SetOutputFile(file);
    Analytics::GameStarted();
    Analytics::CustomEvent("TimeCount", {{"CombineTime", 2}});
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, file.string()));
    EXPECT_EQ(Analytics::Events().size(), 2u);
}

TEST_F(AnalyticsTest, ResetForgetsEventsAndTheFile) {
    Analytics::SetOutputFile(file);
    Analytics::GameStarted();
    Analytics::Reset();
    EXPECT_TRUE(Analytics::Events().empty());
    Analytics::CustomEvent("AfterReset", {});
    // The one line is GameStarted from before the Reset; AfterReset went to memory only.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Analytics::Events().size(), 1u);
}

TEST_F(AnalyticsTest, TheMemoryListKeepsTheNewestEvents) {
    // The loop includes the limit itself, so it sends one event more than the list may hold.
    for (std::size_t i = 0; i <= Analytics::kMemoryLimit; ++i) Analytics::CustomEvent("E", {{"i", i}});
    const auto& events = Analytics::Events();
    EXPECT_LE(events.size(), Analytics::kMemoryLimit);
    // Old events may be dropped in a batch, but more than half the limit must remain.
    EXPECT_GT(events.size(), Analytics::kMemoryLimit / 2);
    EXPECT_EQ(events.back().properties.at(0).second, Analytics::kMemoryLimit);
    // The kept events must be the last ones without a gap. With a limit of 10 and 6 events left, i
    // runs from 5 to 10, and 10 + 1 - 6 gives the 5 at the front.
    EXPECT_EQ(events.front().properties.at(0).second, Analytics::kMemoryLimit + 1 - events.size());
}

}  // namespace
