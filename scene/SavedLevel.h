#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Format.h"
#include "engine/Log.h"

// A building level read back from the save, kept within what the tables can serve. A value outside
// (a save edited by hand or damaged) is reported with its key and the nearest allowed level is used,
// so the building keeps working instead of standing still for good. A highest level below the
// lowest means the tables do not say; then only the lowest is enforced.
inline int32_t SavedLevel(std::string_view key, int32_t saved, int32_t lowest, int32_t highest) {
    if (highest < lowest) highest = saved > lowest ? saved : lowest;
    if (saved >= lowest && saved <= highest) return saved;
    const int32_t used = saved < lowest ? lowest : highest;
    engine::Log::Warning(engine::Format("The saved {0} is {1}, outside {2} to {3}; using {4}", key, saved, lowest,
                                        highest, used));
    return used;
}

// A count read back from the save (ingots, ore, coins on board), never below 0. A negative one (a
// save edited by hand or damaged) is reported with its key and read as 0, so that it does not
// swallow what arrives next; `whatFollows` ends the message ("the furnace starts empty").
inline int32_t SavedCount(std::string_view key, int32_t saved, std::string_view whatFollows) {
    if (saved >= 0) return saved;
    engine::Log::Warning(engine::Format("The saved {0} is {1}, below 0; {2}", key, saved, whatFollows));
    return 0;
}
