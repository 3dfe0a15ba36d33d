#pragma once
// Counts every heap allocation of the benchmark program that includes it: operator new, and
// SQLite's own allocations (SQLite allocates with malloc, out of sight of operator new), through
// SQLite's allocator hook, set before its first use. Include it in exactly one file of a program:
// it replaces the global operator new and delete.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// This program replaces the global allocator with malloc/free to count allocations; g++ sees the
// inlined free() of memory that came through operator new and warns of a mismatch that is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every operator new of this program is counted, so a frame's allocations can be read off as the
// difference of two counts.
namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_allocatedBytes{0};

void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return OrThrow(AllocateAligned(size, align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return OrThrow(AllocateAligned(size, align)); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

// The preference store's SQLite allocates with malloc, out of sight of operator new: its
// allocations are counted apart, through SQLite's own allocator hook, set before its first use.
namespace {
std::atomic<std::uint64_t> g_sqliteAllocations{0};
sqlite3_mem_methods g_sqliteDefault{};

void* SqliteMalloc(int size) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_sqliteDefault.xMalloc(size);
}
void* SqliteRealloc(void* p, int size) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_sqliteDefault.xRealloc(p, size);
}

const bool g_sqliteCounted = [] {
    sqlite3_mem_methods counting{};
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteDefault) != SQLITE_OK) return false;
    counting = g_sqliteDefault;
    counting.xMalloc = SqliteMalloc;
    counting.xRealloc = SqliteRealloc;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}();
}  // namespace

namespace bench {

// Allocations so far: operator new, its bytes, and SQLite's (0 when its hook could not be set).
inline std::uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline std::uint64_t AllocatedBytes() { return g_allocatedBytes.load(std::memory_order_relaxed); }
inline std::uint64_t SqliteAllocations() { return g_sqliteAllocations.load(std::memory_order_relaxed); }
inline bool SqliteCounted() { return g_sqliteCounted; }

}  // namespace bench
