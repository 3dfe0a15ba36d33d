#include "engine/Routine.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Frame sizes are rounded up to this grain; frames up to kPooledClasses grains are pooled.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledClasses = 32;

struct FreeFrame {
    FreeFrame* next;
};
// Single-threaded like the frame loop. Freed frames are kept for the process's lifetime.
FreeFrame* g_freeFrames[kPooledClasses] = {};

std::size_t FrameClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / kFrameGrain; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c >= kPooledClasses) return ::operator new(size);
    if (FreeFrame* f = g_freeFrames[c]) {
        g_freeFrames[c] = f->next;
        return f;
    }
    return ::operator new((c + 1) * kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (c >= kPooledClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = g_freeFrames[c];
    g_freeFrames[c] = f;
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::Scaled;
    until = Time::time() + w.seconds;
    frame = Time::frameCount();
    return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::Realtime;
    until = Time::unscaledTime() + w.seconds;
    frame = Time::frameCount();
    return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = Time::frameCount();
    return {false};
}

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    Handle h = child.Release();
    if (h) {
        h.resume();  // a child runs at once up to its first wait, like a started routine
        if (h.promise().error) {
            std::exception_ptr e = h.promise().error;
            h.destroy();
            std::rethrow_exception(e);
        }
    }
    return {h};
}

bool Routine::ChildAwaiter::await_ready() const noexcept { return !child || child.done(); }

void Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    parent.promise().wait = Wait::Child;
    parent.promise().child = child;
    child.promise().parent = parent;
}

namespace {

struct Entry {
    RoutineHandle id;
    Routine::Handle top;
    Owner owner;
    std::string name;
    bool stopped = false;
};

struct RunnerState {
    std::vector<Entry> entries;
    RoutineHandle nextId = 1;
    int resuming = 0;  // routines on the stack: their frames must not be released under them
};
// Never destroyed by the runtime: whatever is torn down late at exit may still stop its routines.
// EndWorld releases the frames of those still waiting.
RunnerState& R() {
    static auto* r = new RunnerState;
    return *r;
}

void DestroyChain(Routine::Handle h) {
    // Destroy the innermost first; each frame owns only itself. Chains are a few calls deep.
    if (!h) return;
    if (h.promise().wait == Routine::Wait::Child) DestroyChain(h.promise().child);
    h.destroy();
}

bool WaitOver(const Routine::promise_type& p) {
    switch (p.wait) {
        case Routine::Wait::None: return true;
        case Routine::Wait::Frame: return Time::frameCount() > p.frame;
        case Routine::Wait::Scaled: return Time::frameCount() > p.frame && Time::time() >= p.until;
        case Routine::Wait::Realtime: return Time::frameCount() > p.frame && Time::unscaledTime() >= p.until;
        case Routine::Wait::Child: return false;
    }
    return true;
}

void Report(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
        Log::Error("routine failed with an unknown exception");
    }
}

// Resumes the innermost routine of a chain and unwinds finished children into their parents.
// Returns true when the whole chain has ended.
bool Advance(Routine::Handle top, bool force) {
    struct Resuming {
        Resuming() { ++R().resuming; }
        ~Resuming() { --R().resuming; }
    } resuming;
    Routine::Handle h = top;
    while (h.promise().wait == Routine::Wait::Child) h = h.promise().child;
    if (!force && !WaitOver(h.promise())) return false;
    h.promise().wait = Routine::Wait::None;
    h.resume();
    while (true) {
        if (h.promise().error) {
            Report(h.promise().error);
            return true;  // the whole chain ends with the failure
        }
        if (!h.done()) return false;
        Routine::Handle parent = h.promise().parent;
        if (!parent) return true;
        h.destroy();
        parent.promise().child = {};
        parent.promise().wait = Routine::Wait::None;
        h = parent;
        h.resume();
    }
}

// Destroys the frames of stopped routines and drops their entries. Compacted in place: a frame
// with running routines allocates nothing here.
void ReleaseStopped() {
    RunnerState& r = R();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        if (r.entries[i].stopped) {
            DestroyChain(r.entries[i].top);
            continue;
        }
        if (kept != i) r.entries[kept] = std::move(r.entries[i]);
        ++kept;
    }
    r.entries.erase(r.entries.begin() + static_cast<std::ptrdiff_t>(kept), r.entries.end());
}

}  // namespace

RoutineHandle Routines::Start(Routine routine, Owner owner, std::string name) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (Advance(h, true)) {
        DestroyChain(h);
        return 0;
    }
    RunnerState& r = R();
    RoutineHandle id = r.nextId++;
    r.entries.push_back({id, h, owner, std::move(name)});
    return id;
}

bool Routines::Stop(RoutineHandle handle) {
    for (Entry& e : R().entries)
        if (e.id == handle && !e.stopped) {
            e.stopped = true;
            return true;
        }
    return false;
}

int Routines::StopByName(Owner owner, std::string_view name) {
    int n = 0;
    for (Entry& e : R().entries)
        if (!e.stopped && e.owner.key() == owner.key() && e.name == name) {
            e.stopped = true;
            ++n;
        }
    return n;
}

void Routines::StopAll(Owner owner) {
    for (Entry& e : R().entries)
        if (e.owner.key() == owner.key()) e.stopped = true;
}

void Routines::EndOwned(const std::function<bool(const GameObject&)>& ends) {
    RunnerState& r = R();
    for (Entry& e : r.entries)
        if (!e.stopped && e.owner.object() && ends(*e.owner.object())) e.stopped = true;
    // Released now, while what their frames point at still exists.
    if (r.resuming == 0) ReleaseStopped();
}

bool Routines::IsRunning(RoutineHandle handle) {
    for (const Entry& e : R().entries)
        if (e.id == handle) return !e.stopped;
    return false;
}

std::size_t Routines::Count() {
    std::size_t n = 0;
    for (const Entry& e : R().entries) n += !e.stopped;
    return n;
}

void Routines::Step() {
    RunnerState& r = R();
    // Routines started during this step were already run up to their first wait.
    const std::size_t count = r.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (r.entries[i].stopped) continue;
        Routine::Handle top = r.entries[i].top;
        if (Advance(top, false)) r.entries[i].stopped = true;
    }
    ReleaseStopped();
}

void Routines::Clear() {
    RunnerState& r = R();
    for (Entry& e : r.entries) DestroyChain(e.top);
    r.entries.clear();
}

}  // namespace engine
