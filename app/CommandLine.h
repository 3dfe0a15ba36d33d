#pragma once
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading and splitting the headless command lines.

enum class LineRead { Line, End, TooLong };

// Reads one line (without its "\n" and a "\r" before it) into `line`. A line longer than
// `maxBytes` is not read on: TooLong, with the first `maxBytes` bytes in `line`.
LineRead ReadCommandLine(std::istream& in, std::string& line, std::size_t maxBytes);

// Words split at blanks; "#" outside double quotes starts a comment; a word in double quotes
// keeps its blanks ("…/imgProgressBG (1)"). Sets `error` on an unclosed quote.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line, std::string& error);

// The down|move|up word that pointer and touch share; sets `error` on any other word.
enum class PressPhase { Down, Move, Up };
std::optional<PressPhase> ParsePressPhase(std::string_view word, std::string& error);
