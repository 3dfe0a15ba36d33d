/*
 * Keeps a button's click listeners in one list and runs them when the button is pressed. Both
 * forms of AddListener go through Add, and a removal first flags its entry. Compact erases flagged
 * entries at once, or, while clicking_ is above zero, after the outermost Click has finished its
 * loop.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

Button::~Button() { EventSystem::Forget(this); }

bool Button::IsInteractable() const {
    const GameObject* o = gameObject();
    return interactable_ && enabled() && o && !o->destroyed() && o->activeInHierarchy() &&
           CanvasGroup::InteractableOf(*o);
}

ListenerId Button::Add(const void* owner, std::type_index type, const Key& key, std::function<void()> call) {
    // Plain functions come with a null owner and cannot be compared, so adding one twice gives two
    // entries and two calls per click.
    if (owner)
        for (const Listener& l : listeners_)
            if (!l.removed && l.owner == owner && l.type == type && l.key == key) return l.id;
    ListenerId id = nextId_++;
    listeners_.push_back({id, owner, type, key, std::move(call), false});
    return id;
}

ListenerId Button::AddListener(std::function<void()> listener) {
    // An empty function would throw when called. The 0 returned cannot match a listener, since ids
    // start at 1.
    if (!listener) return 0;
    return Add(nullptr, typeid(void), Key{}, std::move(listener));
}

bool Button::Remove(const void* owner, std::type_index type, const Key& key) {
    for (Listener& l : listeners_)
        if (!l.removed && l.owner == owner && l.type == type && l.key == key) {
            l.removed = true;
            Compact();
            return true;
        }
    return false;
}

bool Button::RemoveListener(ListenerId id) {
    for (Listener& l : listeners_)
        if (!l.removed && l.id == id) {
            l.removed = true;
            Compact();
            return true;
        }
    return false;
}

void Button::RemoveAllListeners() {
    for (Listener& l : listeners_) l.removed = true;
    Compact();
}

std::size_t Button::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.removed; }));
}

// Entries stay in place while a click walks them; they go once no click is running.
void Button::Compact() {
    if (clicking_ > 0) return;
    std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    {
        // A count and not a flag, because a listener may call Click again: the depth goes 1, 2, 1,
        // and the inner Compact leaves the outer loop's entries in place.
        struct Depth {
            int& n;
            explicit Depth(int& d) : n(d) { ++n; }
            ~Depth() { --n; }  // also when a listener throws
        } depth(clicking_);
        const std::size_t count = listeners_.size();
        // The try encloses the whole loop, so a throw skips the remaining listeners, yet Click
        // still returns true.
        try {
            for (std::size_t i = 0; i < count; ++i) {
                if (listeners_[i].removed) continue;
                // A copy: the listener may add listeners and so move the list while it runs.
                std::function<void()> call = listeners_[i].call;
                call();
            }
        } catch (...) {
            // A failing listener ends this click only, as any other frame callback.
            LogException("a click listener of " + gameObject()->name());
        }
    }
    // Runs after depth is destroyed; inside that scope clicking_ would still be above zero and
    // nothing would be erased.
    Compact();
    return true;
}

}  // namespace engine
