/*
 * Appends each log line to one process-wide state through Write, which Info, Warning, Error and
 * LogException all use. The ring keeps the newest kRingSize lines, while two running counters tell
 * TakeNew how many are unread, even after old lines have dropped out. Reading through Lines,
 * Contains or Count does not mark lines as taken.
 */
#include "engine/Log.h"

#include <exception>
#include <iostream>

namespace engine {
namespace {
struct LogState {
    std::deque<LogLine> ring;
    std::size_t written = 0;   // lines ever written
    std::size_t taken = 0;     // lines handed out by TakeNew
    bool echo = true;
};
// Built on first use, so code that logs during static initialization finds it ready.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.echo) std::cerr << '[' << LogLevelName(level) << "] " << text << '\n';
    s.ring.push_back({level, std::string(text)});
    if (s.ring.size() > kRingSize) s.ring.pop_front();
    ++s.written;
}

void LogException(std::string_view where) {
    try {
        // Rethrows the exception in flight to learn its type; with none in flight this ends the
        // process through std::terminate.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string(where) + " failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(where) + " failed with an unknown exception");
    }
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

const std::deque<LogLine>& Log::Lines() { return State().ring; }

std::vector<LogLine> Log::TakeNew() {
    LogState& s = State();
    std::size_t fresh = s.written - s.taken;
    // Unread lines may already have left the ring: with 5000 written, 0 taken and 4096 kept, only
    // the last 4096 are returned.
    if (fresh > s.ring.size()) fresh = s.ring.size();
    std::vector<LogLine> out(s.ring.end() - static_cast<std::ptrdiff_t>(fresh), s.ring.end());
    s.taken = s.written;
    return out;
}

bool Log::Contains(std::string_view fragment) {
    for (const LogLine& l : State().ring)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool Log::Contains(LogLevel level, std::string_view fragment) {
    for (const LogLine& l : State().ring)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t Log::Count(LogLevel level) {
    std::size_t n = 0;
    for (const LogLine& l : State().ring) n += l.level == level;
    return n;
}

void Log::SetEcho(bool echoToStderr) { State().echo = echoToStderr; }

void Log::Clear() {
    LogState& s = State();
    s.ring.clear();
    // Zeroed together, because the unsigned difference in TakeNew would wrap if taken were larger
    // than written.
    s.written = s.taken = 0;
}

}  // namespace engine
