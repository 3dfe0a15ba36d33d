/*
 * Finds a graphic's rectangle on demand, and clears the event system's raw pointers to the graphic
 * on destruction.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Graphic::~Graphic() { EventSystem::Forget(this); }

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace engine
