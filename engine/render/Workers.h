#pragma once
#include <functional>

namespace engine::render {

// A few threads kept for the big jobs of drawing that split into independent pieces: a
// screenshot's compression, the sprites and texts a frame draws for the first time. Started on
// first use, by one thread that starts the others, so the caller does not wait for them; they
// last until the process ends. Without threads (the browser build) every job runs on the caller.
class Workers {
public:
    // Starts the threads if they are not running yet, and returns at once.
    static void Warm();
    // The threads there will be, plus the caller: how many pieces a job is worth splitting into.
    static int Count();
    // Runs job(0) … job(count − 1) spread over the threads and the caller, and returns when all
    // are done. Jobs must not call Run themselves.
    static void Run(int count, const std::function<void(int)>& job);

    // The same, begun now and finished by Wait (on the caller, which helps with what is left), so
    // the caller can do other work meanwhile; `job` must outlive Wait. One batch at a time:
    // beginning another finishes the one running first.
    static void Begin(int count, const std::function<void(int)>& job);
    static void Wait();
};

}  // namespace engine::render
