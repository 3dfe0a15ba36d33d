#pragma once
#include <functional>

#include "engine/Component.h"

namespace engine {

class Collider;

// Receives trigger entries of the colliders on its object. Physics calls `onTriggerEnter` once for
// each new overlap (at least one of the two colliders a trigger) in the frame it begins, with this
// object's collider as `self`. The callback may replace itself or destroy either object; once
// either collider is gone, no further callbacks of that entry are made.
class TriggerProxy final : public Component {
public:
    std::function<void(Collider& self, Collider& other)> onTriggerEnter;
};

}  // namespace engine
