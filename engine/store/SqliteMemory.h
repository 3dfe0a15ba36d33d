#pragma once

namespace engine {

// Gives SQLite an allocator that keeps freed blocks on free lists of fixed size classes and hands
// them out again, so the store's commits reach the system allocator only while the lists fill up
// (Debian's SQLite is built without its own lookaside memory). Blocks above the largest class go
// to the allocator SQLite had before. Must run before SQLite starts; the store calls it before its
// first open. False when SQLite had already started (it then keeps its own allocator).
bool RecycleSqliteMemory();

}  // namespace engine
