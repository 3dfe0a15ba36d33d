#include "engine/analytics/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

struct AnalyticsState {
    std::vector<Analytics::Event> events;
    std::filesystem::path file;
    std::ofstream out;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Game texts are meant to be UTF-8; a stray byte must not cost the event, so it becomes U+FFFD.
std::string Dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Now as ISO-8601 UTC with milliseconds: 2024-05-01T12:00:00.000Z.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return text;
}

std::string Line(const Analytics::Event& event) {
    std::string line = "{\"event\":" + Dump(event.name) + ",\"time\":\"" + UtcNow() + "\",\"properties\":{";
    bool first = true;
    for (const auto& [name, value] : event.properties) {
        if (!first) line += ',';
        first = false;
        line += Dump(name) + ':' + Dump(value);
    }
    line += "}}\n";
    return line;
}

void StopWriting(AnalyticsState& s, const std::string& why) {
    Log::Warning("Analytics events cannot be written to " + s.file.string() + " (" + why +
                 "); they are kept in memory only");
    s.out.close();
}

}  // namespace

void Analytics::SetOutputFile(const std::filesystem::path& file) {
    AnalyticsState& s = State();
    s.out.close();
    s.file = file;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    s.out.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (!s.out.is_open()) StopWriting(s, ec ? ec.message() : "it could not be opened");
}

void Analytics::GameStarted() { CustomEvent("GameStarted", {}); }

void Analytics::CustomEvent(std::string_view name, const Properties& properties) {
    AnalyticsState& s = State();
    if (s.events.size() >= kMemoryLimit) s.events.erase(s.events.begin(), s.events.begin() + kMemoryLimit / 10);
    s.events.push_back({std::string(name), properties});
    if (!s.out.is_open()) return;
    const std::string line = Line(s.events.back());
    s.out.write(line.data(), static_cast<std::streamsize>(line.size()));
    s.out.flush();
    if (!s.out) StopWriting(s, "writing failed");
}

const std::vector<Analytics::Event>& Analytics::Events() { return State().events; }

void Analytics::Reset() {
    AnalyticsState& s = State();
    s.events.clear();
    s.out.close();
    s.file.clear();
}

}  // namespace engine
