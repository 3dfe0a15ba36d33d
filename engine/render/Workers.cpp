/*
 * Runs a batch of numbered pieces on the calling thread alone or across a pool, chosen when
 * compiling. In the pool, Begin publishes the batch under one mutex and wakes the threads; they
 * and the caller inside Wait then claim indexes from one shared counter and run them outside the
 * lock. A batch is finished when its count of unfinished pieces reaches zero, and Begin waits for
 * that before it replaces the shared state.
 */
#include "engine/render/Workers.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define FORGEWORKS_NO_THREADS
#endif

#ifndef FORGEWORKS_NO_THREADS
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace engine::render {

#ifdef FORGEWORKS_NO_THREADS

void Workers::Warm() {}
int Workers::Count() { return 1; }
void Workers::Run(int count, const std::function<void(int)>& job) {
    for (int i = 0; i < count; ++i) job(i);
}
namespace {
const std::function<void(int)>* g_job = nullptr;
int g_count = 0;
}  // namespace
void Workers::Begin(int count, const std::function<void(int)>& job) {
    Wait();
    g_job = &job;
    g_count = count;
}
void Workers::Wait() {
    // Begin only stored the batch, so all of it runs here, in index order.
    if (g_job) Run(g_count, *g_job);
    g_job = nullptr;
}

#else

namespace {

// Sixteen pieces at most: past that a frame's jobs are too small to share.
constexpr unsigned kMaxThreads = 15;

class Pool {
public:
    static int Threads() {
        // Leaves one core for the caller: 8 cores give 7 threads, 64 give 15. An unknown count is
        // reported as 0, which clamps to 1 and gives no threads, so Wait then runs every piece.
        return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads + 1) - 1);
    }

    void Warm() {
        std::lock_guard lock(mutex_);
        if (started_ || Threads() == 0) return;
        started_ = true;
        // One thread starts the rest (each start takes a while), then works like them.
        starter_ = std::thread([this] {
            // Counts from 1 because the starter is itself a worker: of 7 threads it starts 6.
            for (int i = 1; i < Threads(); ++i) {
                std::thread t([this] { Work(); });
                std::lock_guard lock(mutex_);
                threads_.push_back(std::move(t));
            }
            Work();
        });
    }

    void Begin(int count, const std::function<void(int)>& job) {
        Wait();
        Warm();
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            count_ = count;
            next_ = 0;
            left_ = count;
        }
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        if (!job_) return;
        while (next_ < count_) RunOne(lock);
        // All pieces are claimed by now, but others may still be running theirs, and they call
        // through the caller's job object. An empty batch passes at once.
        done_.wait(lock, [this] { return left_ == 0; });
        job_ = nullptr;
    }

private:
    // Takes the next piece and runs it outside the lock.
    void RunOne(std::unique_lock<std::mutex>& lock) {
        const int i = next_++;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(i);
        lock.lock();
        if (--left_ == 0) done_.notify_all();
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The condition is checked before sleeping, so a thread that starts late still joins a
            // batch published earlier.
            wake_.wait(lock, [this] { return job_ && next_ < count_; });
            RunOne(lock);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread starter_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0, next_ = 0, left_ = 0;
    bool started_ = false;
};

// Never destroyed: the threads end with the process, which then need not wake and join each.
Pool& ThePool() {
    static Pool& pool = *new Pool;
    return pool;
}

}  // namespace

void Workers::Warm() { ThePool().Warm(); }
int Workers::Count() { return Pool::Threads() + 1; }
void Workers::Run(int count, const std::function<void(int)>& job) {
    Begin(count, job);
    Wait();
}
void Workers::Begin(int count, const std::function<void(int)>& job) { ThePool().Begin(count, job); }
void Workers::Wait() { ThePool().Wait(); }

#endif

}  // namespace engine::render
