#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Keeps what it was told to play: the current state and the recent ones, triggers and boolean
// parameters. The renderer turns the states it knows into motion, using stateTime().
class Animator : public Component {
public:
    // How many recently played states (and set triggers) are remembered.
    static constexpr std::size_t kHistory = 16;

    // Enters a state (again, if it is the current one): its time starts from zero.
    void Play(std::string_view state);
    const std::string& currentState() const { return state_; }
    // Seconds of game time since the state was entered.
    double stateTime() const;
    // The most recent states played, oldest first, and how many Play calls there were in all.
    std::vector<std::string> statesPlayed() const { return played_.Ordered(); }
    std::size_t playCount() const { return playCount_; }
    bool HasPlayed(std::string_view state) const;

    // A trigger stays set until reset (nothing here consumes it).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    // Triggers set now, in the order they were set.
    const std::vector<std::string>& triggers() const { return triggers_; }
    // The most recent SetTrigger names, oldest first.
    std::vector<std::string> triggersSet() const { return triggersSet_.Ordered(); }

    void SetBool(std::string_view name, bool value);
    // False for a parameter never set.
    bool GetBool(std::string_view name) const;
    const std::vector<std::pair<std::string, bool>>& bools() const { return bools_; }

    // The state the animator starts in and returns to on Rebind.
    const std::string& defaultState() const { return defaultState_; }
    void SetDefaultState(std::string_view state);
    // Back to the default state from its start, with no trigger set and every boolean false.
    void Rebind();

private:
    // The last kHistory names. Kept in place, the oldest overwritten by the newest: an animator
    // plays a state for every item it shows, and remembering one moves no string.
    class History {
    public:
        void Add(std::string_view name);
        bool Contains(std::string_view name) const;
        std::vector<std::string> Ordered() const;

    private:
        std::vector<std::string> names_;
        std::size_t next_ = 0;  // where the next name goes: once full, the oldest
    };

    std::string defaultState_;
    std::string state_;
    double enteredAt_ = 0;
    History played_;
    std::size_t playCount_ = 0;
    std::vector<std::string> triggers_;
    History triggersSet_;
    std::vector<std::pair<std::string, bool>> bools_;
};

}  // namespace engine
