/*
 * Turns raw headless input into words: ReadCommandLine takes one line off the stream under a size
 * limit, SplitCommandWords cuts it into words, and ParsePressPhase maps one such word to a phase.
 * The last two report failure as an empty optional with the reason in `error`.
 */
#include "app/CommandLine.h"

#include <istream>

#include "engine/Format.h"

LineRead ReadCommandLine(std::istream& in, std::string& line, std::size_t maxBytes) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') break;
        // Tested after the newline, so a line of exactly maxBytes passes: with 3, "abc\n" is a
        // line and "abcd" is too long.
        if (line.size() == maxBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line; the next call then returns End.
    if (!any) return LineRead::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::Line;
}

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "a double quote is not closed";
                return std::nullopt;
            }
            words.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A quote or "#" ends a bare word even without a blank: a"b c" gives the two words a
            // and b c.
            const std::size_t end = line.find_first_of(" \t#\"", i);
            words.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? line.size() : end;
        }
    }
    return words;
}

std::optional<PressPhase> ParsePressPhase(std::string_view word, std::string& error) {
    if (word == "down") return PressPhase::Down;
    if (word == "move") return PressPhase::Move;
    if (word == "up") return PressPhase::Up;
    error = "expected down, move or up, got " + engine::QuoteForMessage(word);
    return std::nullopt;
}
