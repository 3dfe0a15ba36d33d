#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's log: every line goes to standard error (unless muted) and to an in-memory ring
// that tests and the headless driver read. Texts are UTF-8 and kept verbatim.
class Log {
public:
    static constexpr std::size_t kRingSize = 4096;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines still in the ring, oldest first.
    static const std::deque<LogLine>& Lines();
    // Lines written since the previous call (the headless `log` command).
    static std::vector<LogLine> TakeNew();
    // Whether any line in the ring contains `fragment` (optionally at one level).
    static bool Contains(std::string_view fragment);
    static bool Contains(LogLevel level, std::string_view fragment);
    static std::size_t Count(LogLevel level);

    static void SetEcho(bool echoToStderr);
    static void Clear();
};

const char* LogLevelName(LogLevel level);

// Call inside a catch block: logs the exception being handled as an error naming `where`. The frame
// loop does this for every callback it makes, so one failing callback does not end the process
// (and lose the frame's saved values) but only its own step.
void LogException(std::string_view where);

}  // namespace engine
