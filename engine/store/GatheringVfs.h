#pragma once

namespace engine {

// The name of a file system for SQLite that passes everything to the default one, except that it
// gathers the frames a transaction appends to a write-ahead log and writes them with one call when
// the transaction's commit frame is written (SQLite writes each frame's header and page apart, and
// a headless run's commits are a frame or two each, so this halves their system calls or better).
// A failure of that one write is the commit's own, as before; nothing stays gathered once a commit
// has returned, and any read, sync, truncation, size query, file control or close of the log
// writes what is gathered first. Registered on first use; nullptr (SQLite's default file system)
// should registering fail.
const char* GatheringVfs();

}  // namespace engine
