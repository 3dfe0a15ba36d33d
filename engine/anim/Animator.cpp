#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

void Animator::Remember(std::vector<std::string>& list, std::string_view name) {
    // Bounded, so a long idle session does not grow it; reuses the oldest string's storage.
    if (list.size() >= kHistory) std::rotate(list.begin(), list.begin() + 1, list.end());
    else list.emplace_back();
    list.back().assign(name);
}

void Animator::Play(std::string_view state) {
    state_.assign(state);
    enteredAt_ = Time::time();
    Remember(played_, state);
    ++playCount_;
}

double Animator::stateTime() const { return Time::time() - enteredAt_; }

bool Animator::HasPlayed(std::string_view state) const {
    return std::find(played_.begin(), played_.end(), state) != played_.end();
}

void Animator::SetTrigger(std::string_view name) {
    Remember(triggersSet_, name);
    if (!GetTrigger(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    auto it = std::find(triggers_.begin(), triggers_.end(), name);
    if (it != triggers_.end()) triggers_.erase(it);
}

bool Animator::GetTrigger(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& [key, v] : bools_)
        if (key == name) {
            v = value;
            return;
        }
    bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [key, v] : bools_)
        if (key == name) return v;
    return false;
}

void Animator::SetDefaultState(std::string_view state) {
    defaultState_.assign(state);
    if (state_.empty()) {
        state_ = defaultState_;
        enteredAt_ = Time::time();
    }
}

void Animator::Rebind() {
    state_ = defaultState_;
    enteredAt_ = Time::time();
    triggers_.clear();
    for (auto& entry : bools_) entry.second = false;
}

}  // namespace engine
