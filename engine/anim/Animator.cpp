/*
 * Records what an animator is told to do and stamps each state entry with the game clock, so time
 * in a state is a subtraction on request and nothing has to be stepped. Played states and set
 * triggers each also go into a fixed-size ring of names. Triggers and booleans sit in small
 * vectors searched linearly by name.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

void Animator::History::Add(std::string_view name) {
    // Bounded, so a long idle session does not grow it; reuses the oldest string's storage.
    if (names_.size() < kHistory) names_.emplace_back(name);
    else names_[next_].assign(name);
    next_ = (next_ + 1) % kHistory;
}

bool Animator::History::Contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::vector<std::string> Animator::History::Ordered() const {
    if (names_.size() < kHistory) return names_;
    // Once full, next_ points at the oldest name, so the ring is unrolled from there. After 18
    // names next_ is 2: slots 2 to 15 hold the 3rd to 16th names, slots 0 and 1 the 17th and 18th.
    std::vector<std::string> ordered(names_.begin() + static_cast<std::ptrdiff_t>(next_), names_.end());
    ordered.insert(ordered.end(), names_.begin(), names_.begin() + static_cast<std::ptrdiff_t>(next_));
    return ordered;
}

void Animator::Play(std::string_view state) {
    state_.assign(state);
    enteredAt_ = Time::time();
    played_.Add(state);
    ++playCount_;
}

double Animator::stateTime() const { return Time::time() - enteredAt_; }

// Looks only at the last kHistory plays, so an older state gives false.
bool Animator::HasPlayed(std::string_view state) const {
    return played_.Contains(state);
}

void Animator::SetTrigger(std::string_view name) {
    triggersSet_.Add(name);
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
    // Takes effect at once only while no state is entered, and bypasses Play, so neither history
    // nor playCount_ changes.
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
