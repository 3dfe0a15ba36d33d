#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The game's analytics bridge: once an output file is set, every event is appended to it as one
// JSON line and flushed:
// {"event":"TimeCount","time":"2024-05-01T12:00:00.000Z","properties":{"CombineTime":1}}
// Events no file takes (none is set, as in tests, or it cannot be written) are kept in memory.
// Writing a line costs no heap once the first few are written. Properties keep the order they
// were given in. Single-threaded, like the frame loop.
class Analytics {
public:
    // Ordered property name -> value.
    using Properties = std::vector<std::pair<std::string, nlohmann::json>>;
    struct Event {
        std::string name;
        Properties properties;
    };
    // How many events the memory list keeps; the oldest go first.
    static constexpr std::size_t kMemoryLimit = 10000;

    // Appends later events to `file` (<save>/analytics.jsonl), creating its folder; a file that cannot
    // be opened or written logs one warning and events stay in memory only.
    static void SetOutputFile(const std::filesystem::path& file);
    // The "GameStarted" event, with no properties.
    static void GameStarted();
    // An event named `name` with `properties`.
    static void CustomEvent(std::string_view name, const Properties& properties);
    // The events kept in memory, oldest first (tests).
    static const std::vector<Event>& Events();
    // Forgets the events and the output file (tests).
    static void Reset();
};

}  // namespace engine
