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
    // The line being written and a JSON text for the names in it, kept allocated from event to
    // event: writing one costs no heap once the first few are written.
    std::string line;
    nlohmann::json text = "";
    // Game texts are meant to be UTF-8; a stray byte must not cost the event, so it becomes U+FFFD.
    nlohmann::detail::serializer<nlohmann::json> writer{nlohmann::detail::output_adapter<char>(line), ' ',
                                                        nlohmann::json::error_handler_t::replace};
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Appends `value` as compact JSON to the line.
void DumpValue(AnalyticsState& s, const nlohmann::json& value) { s.writer.dump(value, false, false, 0); }
void DumpText(AnalyticsState& s, std::string_view text) {
    s.text.get_ref<std::string&>().assign(text);
    DumpValue(s, s.text);
}

// Now as ISO-8601 UTC with milliseconds: 2024-05-01T12:00:00.000Z.
void UtcNow(std::string& out) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis < 0 ? millis + 1000 : millis));
    out += text;
}

// The event's line, into s.line.
void Line(AnalyticsState& s, std::string_view name, const Analytics::Properties& properties) {
    s.line.assign("{\"event\":");
    DumpText(s, name);
    s.line += ",\"time\":\"";
    UtcNow(s.line);
    s.line += "\",\"properties\":{";
    bool first = true;
    for (const auto& [key, value] : properties) {
        if (!first) s.line += ',';
        first = false;
        DumpText(s, key);
        s.line += ':';
        DumpValue(s, value);
    }
    s.line += "}}\n";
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
    if (s.out.is_open()) {
        Line(s, name, properties);
        s.out.write(s.line.data(), static_cast<std::streamsize>(s.line.size()));
        s.out.flush();
        if (s.out) return;
        StopWriting(s, "writing failed");
    }
    if (s.events.size() >= kMemoryLimit) s.events.erase(s.events.begin(), s.events.begin() + kMemoryLimit / 10);
    s.events.push_back({std::string(name), properties});
}

const std::vector<Analytics::Event>& Analytics::Events() { return State().events; }

void Analytics::Reset() {
    AnalyticsState& s = State();
    s.events.clear();
    s.out.close();
    s.file.clear();
}

}  // namespace engine
