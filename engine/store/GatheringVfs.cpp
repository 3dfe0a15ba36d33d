#include "engine/store/GatheringVfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace engine {
namespace {

constexpr const char* kName = "forgeworks-gathering";
// Room for a commit of some fifteen 4 KB pages in one write; a larger one is written in parts.
constexpr std::size_t kGatherBytes = 64 * 1024;
// A WAL frame starts with a 24-byte header whose bytes 4-7 hold the database's size in pages when
// the frame ends a transaction (its commit frame), and zero in every other frame.
constexpr int kFrameHeaderBytes = 24;

struct GatherFile {
    sqlite3_file base;     // first, so SQLite's sqlite3_file* is this
    sqlite3_file* real;    // the same file opened by the default file system
    char* buffer;          // a WAL's gathered writes; null for every other file (they pass through)
    std::size_t used;      // bytes gathered
    sqlite3_int64 start;   // file offset of buffer[0]
    bool afterCommitHeader;  // the last write was a commit frame's header: its page comes next
};

GatherFile* Of(sqlite3_file* f) { return reinterpret_cast<GatherFile*>(f); }
const sqlite3_io_methods& Real(GatherFile* g) { return *g->real->pMethods; }
// The file system this one passes to: the default at the time of the call (a test may put one of
// its own in front of SQLite's).
sqlite3_vfs* Underlying() { return sqlite3_vfs_find(nullptr); }

// Writes what is gathered. The buffer is emptied on failure too: what it holds belongs to the
// transaction under way (an earlier one's frames were written with its commit frame), and SQLite
// abandons that transaction when the call that flushed reports the failure.
int Flush(GatherFile* g) {
    if (g->used == 0) return SQLITE_OK;
    const int rc = Real(g).xWrite(g->real, g->buffer, static_cast<int>(g->used), g->start);
    g->used = 0;
    return rc;
}

bool IsCommitHeader(const void* data, int amount) {
    if (amount != kFrameHeaderBytes) return false;
    const auto* b = static_cast<const unsigned char*>(data);
    return (b[4] | b[5] | b[6] | b[7]) != 0;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    GatherFile* g = Of(f);
    if (!g->buffer) return Real(g).xWrite(g->real, data, amount, offset);
    const bool endsCommit = std::exchange(g->afterCommitHeader, false);
    const auto size = static_cast<std::size_t>(amount);
    if (g->used > 0 && (offset != g->start + static_cast<sqlite3_int64>(g->used) || g->used + size > kGatherBytes)) {
        if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    }
    if (size > kGatherBytes) return Real(g).xWrite(g->real, data, amount, offset);
    if (g->used == 0) g->start = offset;
    std::memcpy(g->buffer + g->used, data, size);
    g->used += size;
    // Written before SQLite tells other connections of the frames, so they never read a frame that
    // is not in the file yet, and a failure fails this commit.
    if (endsCommit) return Flush(g);
    g->afterCommitHeader = IsCommitHeader(data, amount);
    return SQLITE_OK;
}

int Close(sqlite3_file* f) {
    GatherFile* g = Of(f);
    const int flushed = Flush(g);
    const int closed = Real(g).xClose(g->real);
    sqlite3_free(g->real);
    sqlite3_free(g->buffer);
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    GatherFile* g = Of(f);
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    return Real(g).xRead(g->real, data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    GatherFile* g = Of(f);
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    return Real(g).xTruncate(g->real, size);
}
int Sync(sqlite3_file* f, int flags) {
    GatherFile* g = Of(f);
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    return Real(g).xSync(g->real, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    GatherFile* g = Of(f);
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    return Real(g).xFileSize(g->real, size);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    GatherFile* g = Of(f);
    if (const int rc = Flush(g); rc != SQLITE_OK) return rc;
    return Real(g).xFileControl(g->real, op, arg);
}

// The rest only passes through: locks and shared memory belong to the database file, which gathers
// nothing.
int Lock(sqlite3_file* f, int level) { return Real(Of(f)).xLock(Of(f)->real, level); }
int Unlock(sqlite3_file* f, int level) { return Real(Of(f)).xUnlock(Of(f)->real, level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(Of(f)).xCheckReservedLock(Of(f)->real, out); }
int SectorSize(sqlite3_file* f) { return Real(Of(f)).xSectorSize(Of(f)->real); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(Of(f)).xDeviceCharacteristics(Of(f)->real); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(Of(f)).xShmMap(Of(f)->real, region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(Of(f)).xShmLock(Of(f)->real, offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(Of(f)).xShmBarrier(Of(f)->real); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(Of(f)).xShmUnmap(Of(f)->real, remove); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(Of(f)).xFetch(Of(f)->real, offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return Real(Of(f)).xUnfetch(Of(f)->real, offset, p); }

const sqlite3_io_methods kMethods = {3,        Close,       Read,       Write,     Truncate,          Sync,
                                     FileSize, Lock,        Unlock,     CheckReservedLock, FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                     ShmUnmap, Fetch,       Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    GatherFile* g = Of(f);
    *g = GatherFile{};  // pMethods stays null until the file is open: SQLite then closes nothing
    sqlite3_vfs* vfs = Underlying();
    // Its size is the default file system's to say, and that may change (see Underlying()).
    g->real = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!g->real) return SQLITE_NOMEM;
    std::memset(g->real, 0, static_cast<std::size_t>(vfs->szOsFile));
    const int rc = vfs->xOpen(vfs, name, g->real, flags, outFlags);
    // The real methods must be version 3 for the pass-through of shared memory and mappings.
    if (rc != SQLITE_OK || !g->real->pMethods || g->real->pMethods->iVersion < 3) {
        if (g->real->pMethods) g->real->pMethods->xClose(g->real);
        sqlite3_free(g->real);
        g->real = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Without a buffer the log's writes pass through one by one, as SQLite makes them.
    if (flags & SQLITE_OPEN_WAL) g->buffer = static_cast<char*>(sqlite3_malloc64(kGatherBytes));
    g->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return Underlying()->xDelete(Underlying(), name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Underlying()->xAccess(Underlying(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Underlying()->xFullPathname(Underlying(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Underlying()->xDlOpen(Underlying(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Underlying()->xDlError(Underlying(), size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Underlying()->xDlSym(Underlying(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { Underlying()->xDlClose(Underlying(), handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Underlying()->xRandomness(Underlying(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Underlying()->xSleep(Underlying(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return Underlying()->xCurrentTime(Underlying(), out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return Underlying()->xGetLastError(Underlying(), size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    sqlite3_vfs* vfs = Underlying();
    if (vfs->iVersion >= 2 && vfs->xCurrentTimeInt64) return vfs->xCurrentTimeInt64(vfs, out);
    double days = 0;
    const int rc = vfs->xCurrentTime(vfs, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

const char* GatheringVfs() {
    static const char* const name = []() -> const char* {
        static sqlite3_vfs vfs{};
        sqlite3_vfs* under = Underlying();
        if (!under) return nullptr;
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(GatherFile));
        vfs.mxPathname = under->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kName : nullptr;
    }();
    return name;
}

}  // namespace engine
