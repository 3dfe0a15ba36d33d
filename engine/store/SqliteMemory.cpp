#include "engine/store/SqliteMemory.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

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
    std::mutex lock;  // SQLite serialises its calls only while it counts memory; the lists do not rely on that
};

Pools& State() {
    static Pools pools;
    return pools;
}

std::size_t ClassOf(std::size_t size) {
    std::size_t i = 0;
    while (kClasses[i] < size) ++i;
    return i;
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
        std::lock_guard<std::mutex> hold(s.lock);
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
        std::lock_guard<std::mutex> hold(s.lock);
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
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &recycling) == SQLITE_OK;
    }();
    return installed;
}

}  // namespace engine
