#include "engine/store/SqliteMemory.h"

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace engine {
namespace {

// Usable sizes of the classes, about 1.5 apart so a block wastes at most a third. SQLite's
// per-statement buffers, records and WAL frames (a page plus its header) all fit.
constexpr std::size_t kClasses[] = {16,   32,   48,   64,   96,    128,   192,   256,   384,   512,   768,   1024,
                                    1536, 2048, 3072, 4096, 6144,  8192,  12288, 16384, 24576, 32768, 49152, 65536};
constexpr std::size_t kClassCount = std::size(kClasses);
constexpr std::size_t kLargest = kClasses[kClassCount - 1];
// Each block starts with its usable size; SQLite asks for 8-byte alignment, which this keeps.
constexpr std::size_t kHeader = 8;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    sqlite3_mem_methods underlying{};
    FreeBlock* free[kClassCount] = {};
    // The store's checkpoint thread allocates too. Held for a few instructions, so a spin serves.
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
};

class Hold {
public:
    explicit Hold(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) flag_.wait(true, std::memory_order_relaxed);
    }
    ~Hold() {
        flag_.clear(std::memory_order_release);
        flag_.notify_one();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::atomic_flag& flag_;
};

Pools& State() {
    static Pools pools;
    return pools;
}

// The smallest class that holds `size` (at most kLargest): classes run 16, 32, then 3·2^(p-2) and
// 2^p for each p from 6 on.
std::size_t ClassOf(std::size_t size) {
    if (size <= 16) return 0;
    if (size <= 32) return 1;
    const auto p = static_cast<std::size_t>(std::bit_width(size - 1));  // 2^(p-1) < size <= 2^p
    return size <= (std::size_t{3} << (p - 2)) ? 2 * p - 10 : 2 * p - 9;
}

std::size_t Usable(void* p) {
    std::uint64_t size;
    std::memcpy(&size, static_cast<char*>(p) - kHeader, sizeof size);
    return static_cast<std::size_t>(size);
}

int Roundup(int n) {
    const auto size = static_cast<std::size_t>(n > 0 ? n : 1);
    if (size <= kLargest) return static_cast<int>(kClasses[ClassOf(size)]);
    return static_cast<int>((size + 7) & ~std::size_t{7});
}

void* Malloc(int n) {
    Pools& s = State();
    const auto usable = static_cast<std::size_t>(Roundup(n));
    if (usable <= kLargest) {
        const std::size_t c = ClassOf(usable);
        Hold hold(s.lock);
        if (FreeBlock* b = s.free[c]) {
            s.free[c] = b->next;
            return b;
        }
    }
    if (usable + kHeader > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    auto* raw = static_cast<char*>(s.underlying.xMalloc(static_cast<int>(usable + kHeader)));
    if (!raw) return nullptr;
    const auto size = static_cast<std::uint64_t>(usable);
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeader;
}

void Free(void* p) {
    if (!p) return;
    Pools& s = State();
    const std::size_t usable = Usable(p);
    if (usable <= kLargest) {
        const std::size_t c = ClassOf(usable);
        auto* b = static_cast<FreeBlock*>(p);
        Hold hold(s.lock);
        b->next = s.free[c];
        s.free[c] = b;
        return;
    }
    s.underlying.xFree(static_cast<char*>(p) - kHeader);
}

void* Realloc(void* p, int n) {
    if (!p) return Malloc(n);
    const std::size_t usable = Usable(p);
    if (n > 0 && static_cast<std::size_t>(n) <= usable) return p;
    void* grown = Malloc(n);
    if (!grown) return nullptr;
    std::memcpy(grown, p, usable);
    Free(p);
    return grown;
}

int Size(void* p) { return p ? static_cast<int>(Usable(p)) : 0; }

int Init(void*) {
    const sqlite3_mem_methods& u = State().underlying;
    return u.xInit ? u.xInit(u.pAppData) : SQLITE_OK;
}

void Shutdown(void*) {
    const sqlite3_mem_methods& u = State().underlying;
    if (u.xShutdown) u.xShutdown(u.pAppData);
}

}  // namespace

bool RecycleSqliteMemory() {
    static const bool installed = [] {
        Pools& s = State();
        // What SQLite would use otherwise (its default, or a hook installed before, such as a
        // benchmark's counter): the classes are carved from it.
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &s.underlying) != SQLITE_OK || !s.underlying.xMalloc) return false;
        sqlite3_mem_methods recycling{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &recycling) != SQLITE_OK) return false;
        // SQLite's memory counting would take a lock of its own around every call; nothing reads it.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    return installed;
}

}  // namespace engine
