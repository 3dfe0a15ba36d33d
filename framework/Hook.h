#pragma once
#include <functional>
#include <utility>

#include "engine/World.h"

// A call from a lower layer up to the higher one that installs it: the belt asks the merge board
// whether it takes a weapon, a bought floor asks the main screen for its tutorial hint. Unset, a call
// does nothing and gives R's default. engine::ResetWorld unsets every hook, so no test inherits
// another's. Hooks are static members of the class that makes the call.
template <class Sig>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
public:
    // Installs `f`; an empty function unsets the hook.
    void Set(std::function<R(A...)> f) {
        fn_ = std::move(f);
        if (watching_) return;
        watching_ = true;
        engine::AtWorldReset([this] {
            fn_ = nullptr;
            watching_ = false;
        });
    }
    void Clear() { fn_ = nullptr; }
    bool IsSet() const { return static_cast<bool>(fn_); }
    // The installed function's answer, or R{} when none is installed.
    R operator()(A... args) const {
        if (!fn_) return R();
        return fn_(std::forward<A>(args)...);
    }

private:
    std::function<R(A...)> fn_;
    bool watching_ = false;
};
