#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"

namespace engine {

using ListenerId = uint64_t;  // 0 is "no listener"

// A pressable widget. The pointer presses it through any raycast-target graphic on its object or
// below it; its listeners run in the order they were added. A member-function listener is known by
// its (object, member function) pair: adding the same pair again keeps one, and removing it needs
// only the pair. Listeners added during a click wait for the next click; listeners removed during
// a click are not called any more.
class Button : public Behaviour {
public:
    ~Button() override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    // Enabled, active in the hierarchy, interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;

    ListenerId AddListener(std::function<void()> listener);
    template <class C>
    ListenerId AddListener(C* target, void (C::*fn)());
    bool RemoveListener(ListenerId id);
    template <class C>
    bool RemoveListener(C* target, void (C::*fn)());
    void RemoveAllListeners();
    std::size_t listenerCount() const;

    // Presses the button as the pointer would: when interactable, runs the listeners and returns
    // true; otherwise does nothing and returns false.
    bool Click();

    // Handler names a template gave it ("onClick"); the game binds them to its own functions.
    const std::vector<std::string>& onClickNames() const { return onClickNames_; }
    void SetOnClickNames(std::vector<std::string> names) { onClickNames_ = std::move(names); }

protected:
    // Pressed, not stepped.
    bool Steps() const override { return false; }

private:
    // A member function kept as its bytes, so that listeners stay comparable plain values.
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Listener {
        ListenerId id;
        const void* owner;  // nullptr for plain function listeners
        std::type_index type;
        Key key;
        std::function<void()> call;
        bool removed;
    };
    ListenerId Add(const void* owner, std::type_index type, const Key& key, std::function<void()> call);
    bool Remove(const void* owner, std::type_index type, const Key& key);
    void Compact();
    template <class C>
    static Key KeyOf(void (C::*fn)()) {
        static_assert(sizeof(fn) <= sizeof(Key));
        Key key{};
        std::memcpy(key.data(), &fn, sizeof(fn));
        return key;
    }

    bool interactable_ = true;
    std::vector<Listener> listeners_;
    std::vector<std::string> onClickNames_;
    ListenerId nextId_ = 1;
    int clicking_ = 0;
};

template <class C>
ListenerId Button::AddListener(C* target, void (C::*fn)()) {
    return Add(target, typeid(fn), KeyOf(fn), [target, fn] { (target->*fn)(); });
}

template <class C>
bool Button::RemoveListener(C* target, void (C::*fn)()) {
    return Remove(target, typeid(fn), KeyOf(fn));
}

}  // namespace engine
