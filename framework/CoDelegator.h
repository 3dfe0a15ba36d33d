#pragma once
#include <string_view>

#include "engine/Routine.h"
#include "framework/Singleton.h"

// Hosts delayed routines for objects that are not scene components. Routines live as long as the
// Launch object, independent of whoever asked for them.
class CoDelegator : public SingletonMonoBehavior<CoDelegator> {
public:
    static engine::RoutineHandle Coroutine(engine::Routine routine, std::string_view name = {});
    static void StopCoroutineEx(engine::RoutineHandle handle);
    static void StopCoroutineEx(std::string_view name);
};
