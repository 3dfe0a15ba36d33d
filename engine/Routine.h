#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Component.h"

namespace engine {

// Waits a routine can co_await.
struct WaitForSeconds {
    float seconds;  // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds;  // unscaled time
};
struct NextFrame {};

using RoutineHandle = uint64_t;  // 0 is "no routine"

// A delayed routine: a member function returning Routine that co_awaits the waits above, or
// another Routine (which runs to its end before the caller goes on). Start it with Routines::Start.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Scaled, Realtime, Frame, Child };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
        void await_resume() const noexcept {}
    };
    struct WaitAwaiter {
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;      // time at which a timed wait is over
        uint64_t frame = 0;    // frame on which the wait began
        Handle child{};        // routine being awaited
        Handle parent{};       // routine awaiting this one
        std::exception_ptr error;

        // Frames come from free lists kept per size class, so a running game that keeps starting
        // the same kinds of routine stops going to the heap for them once it has seen its busiest
        // moment. Large frames go to the heap as usual.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        WaitAwaiter await_transform(WaitForSeconds w);
        WaitAwaiter await_transform(WaitForSecondsRealtime w);
        WaitAwaiter await_transform(NextFrame);
        ChildAwaiter await_transform(Routine&& child);
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over (to the runner or an awaiting routine); this one becomes empty.
    Handle Release() { return std::exchange(handle_, {}); }
    // Holds a coroutine not yet handed over.
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_{};
};

// The routine runner (frame step 5). Routines are resumed in the order they were started. A
// routine started with an owner stops when the owner's object is destroyed (see GameObject); one
// without runs until it ends, is stopped or the world ends. A stopped routine is never resumed
// again; its frame is released at the latest by the next step.
class Routines {
public:
    // Runs the routine at once up to its first wait; returns its handle (0 when it already ended).
    // `name` allows stopping by name.
    static RoutineHandle Start(Routine routine, Owner owner = {}, std::string name = {});
    // Stops one routine; false when it is not running.
    static bool Stop(RoutineHandle handle);
    // Stops the routines started with this very owner (the same object, transform or component)
    // and name; returns how many.
    static int StopByName(Owner owner, std::string_view name);
    // Stops every routine started with this very owner.
    static void StopAll(Owner owner);
    // Started, not yet ended and not stopped.
    static bool IsRunning(RoutineHandle handle);
    // Routines running.
    static std::size_t Count();

private:
    friend class Engine;
    friend class Scene;
    friend void EndWorld();
    // Frame step 5: resumes every routine whose wait is over.
    static void Step();
    // Stops the routines whose owner's object `ends` says is going, and releases them when no
    // routine is running.
    static void EndOwned(const std::function<bool(const GameObject&)>& ends);
    // Releases every routine without resuming it.
    static void Clear();
};

}  // namespace engine
