/*
 * Starts routines with the single CoDelegator instance as their owner, which is why stopping by
 * name searches under that same owner.
 */
#include "framework/CoDelegator.h"

#include <string>

engine::RoutineHandle CoDelegator::Coroutine(engine::Routine routine, std::string_view name) {
    return engine::Routines::Start(std::move(routine), &Instance(), std::string(name));
}

void CoDelegator::StopCoroutineEx(engine::RoutineHandle handle) { engine::Routines::Stop(handle); }

void CoDelegator::StopCoroutineEx(std::string_view name) { engine::Routines::StopByName(&Instance(), name); }
