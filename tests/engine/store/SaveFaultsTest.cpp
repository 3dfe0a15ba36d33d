// The faults a player's machine really has, and what the save does about them: a nearly full or
// full disk, a save that cannot be written, single rows of the wrong type, a database that is not
// this game's.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "StoreFiles.h"
#include "engine/Log.h"
#include "engine/store/PreferenceStore.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;
using namespace store_test;

namespace {

// Runs `sql` on the save directly, as another program (or a fault) would have left it.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------------------------
// A small disk: SQLite's own file system wrapped so that files may not grow past a byte budget
// (shared by every file it has open, as on one disk). A write past it fails as a full disk does.
// The store checkpoints on a thread of its own, so the books are kept under a lock.

struct Disk {
    sqlite3_vfs* real = nullptr;
    sqlite3_int64 budget = 0;
    std::map<std::string, sqlite3_int64> sizes;  // by file name
    int refused = 0;

    sqlite3_int64 Used() const {
        sqlite3_int64 used = 0;
        for (const auto& [name, size] : sizes) used += size;
        return used;
    }
};
Disk g_disk;
std::mutex g_diskLock;

struct alignas(8) DiskFile {
    sqlite3_file base;
    char name[1024];
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
DiskFile* Of(sqlite3_file* f) { return reinterpret_cast<DiskFile*>(f); }
const sqlite3_io_methods& Real(sqlite3_file* f) { return *Of(f)->real()->pMethods; }

int DiskWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    std::lock_guard<std::mutex> hold(g_diskLock);
    sqlite3_int64& size = g_disk.sizes[Of(f)->name];
    const sqlite3_int64 growth = offset + amount - size;
    if (growth > 0 && g_disk.Used() + growth > g_disk.budget) {
        ++g_disk.refused;
        return SQLITE_FULL;
    }
    const int rc = Real(f).xWrite(Of(f)->real(), data, amount, offset);
    if (rc == SQLITE_OK && growth > 0) size += growth;
    return rc;
}
int DiskTruncate(sqlite3_file* f, sqlite3_int64 size) {
    std::lock_guard<std::mutex> hold(g_diskLock);
    const int rc = Real(f).xTruncate(Of(f)->real(), size);
    if (rc == SQLITE_OK) g_disk.sizes[Of(f)->name] = std::min(g_disk.sizes[Of(f)->name], size);
    return rc;
}
int DiskClose(sqlite3_file* f) { return Real(f).xClose(Of(f)->real()); }
int DiskRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f).xRead(Of(f)->real(), data, amount, offset);
}
int DiskSync(sqlite3_file* f, int flags) { return Real(f).xSync(Of(f)->real(), flags); }
int DiskFileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f).xFileSize(Of(f)->real(), size); }
int DiskLock(sqlite3_file* f, int level) { return Real(f).xLock(Of(f)->real(), level); }
int DiskUnlock(sqlite3_file* f, int level) { return Real(f).xUnlock(Of(f)->real(), level); }
int DiskReserved(sqlite3_file* f, int* out) { return Real(f).xCheckReservedLock(Of(f)->real(), out); }
int DiskControl(sqlite3_file* f, int op, void* arg) { return Real(f).xFileControl(Of(f)->real(), op, arg); }
int DiskSector(sqlite3_file* f) { return Real(f).xSectorSize(Of(f)->real()); }
int DiskDevice(sqlite3_file* f) { return Real(f).xDeviceCharacteristics(Of(f)->real()); }
int DiskShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f).xShmMap(Of(f)->real(), region, size, extend, out);
}
int DiskShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f).xShmLock(Of(f)->real(), offset, n, flags); }
void DiskShmBarrier(sqlite3_file* f) { Real(f).xShmBarrier(Of(f)->real()); }
int DiskShmUnmap(sqlite3_file* f, int remove) { return Real(f).xShmUnmap(Of(f)->real(), remove); }
int DiskFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f).xFetch(Of(f)->real(), offset, amount, out);
}
int DiskUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return Real(f).xUnfetch(Of(f)->real(), offset, p); }

const sqlite3_io_methods kDiskMethods = {3,           DiskClose,    DiskRead,     DiskWrite,     DiskTruncate,
                                         DiskSync,    DiskFileSize, DiskLock,     DiskUnlock,    DiskReserved,
                                         DiskControl, DiskSector,   DiskDevice,   DiskShmMap,    DiskShmLock,
                                         DiskShmBarrier, DiskShmUnmap, DiskFetch, DiskUnfetch};

int DiskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    DiskFile* file = Of(f);
    std::snprintf(file->name, sizeof file->name, "%s", name ? name : "(temporary)");
    file->base.pMethods = nullptr;
    const int rc = g_disk.real->xOpen(g_disk.real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    file->base.pMethods = &kDiskMethods;
    sqlite3_int64 size = 0;
    Real(f).xFileSize(file->real(), &size);
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_disk.sizes[file->name] = size;
    return SQLITE_OK;
}
int DiskDelete(sqlite3_vfs*, const char* name, int syncDir) {
    std::lock_guard<std::mutex> hold(g_diskLock);
    const int rc = g_disk.real->xDelete(g_disk.real, name, syncDir);
    if (rc == SQLITE_OK) g_disk.sizes.erase(name);
    return rc;
}

sqlite3_vfs g_diskVfs;

// While it lives, every database SQLite opens is on a disk of `budget` bytes.
class SmallDisk {
public:
    explicit SmallDisk(sqlite3_int64 budget) {
        // The store installs its allocator before SQLite starts; registering a file system starts it.
        PreferenceStore::OpenMemory();
        g_disk = Disk{};
        g_disk.real = sqlite3_vfs_find("unix");
        g_disk.budget = budget;
        g_diskVfs = *g_disk.real;
        g_diskVfs.zName = "forgeworks-small-disk";
        g_diskVfs.szOsFile = static_cast<int>(sizeof(DiskFile)) + g_disk.real->szOsFile;
        g_diskVfs.xOpen = DiskOpen;
        g_diskVfs.xDelete = DiskDelete;
        g_diskVfs.pNext = nullptr;
        sqlite3_vfs_register(&g_diskVfs, 1);
    }
    ~SmallDisk() {
        sqlite3_vfs_unregister(&g_diskVfs);
        sqlite3_vfs_register(g_disk.real, 1);
    }
    void SetFree(sqlite3_int64 bytes) {
        std::lock_guard<std::mutex> hold(g_diskLock);
        g_disk.budget = g_disk.Used() + bytes;
    }
    int refused() const {
        std::lock_guard<std::mutex> hold(g_diskLock);
        return g_disk.refused;
    }
};

// What the late game writes within a frame: a few counters and the coin text.
void PlayFrame(PreferenceStore& store, int frame, float seconds = 1.0f / 60.0f) {
    store.SetInt("Floor(Clone)_Sword_GetNum", frame % 50);
    store.SetInt("Floor(Clone)_Axe_GetNum", frame % 30);
    store.SetInt("MeltingNum", frame % 70);
    store.SetInt("HorseTakeCoin", frame % 90);
    store.SetString("Coin", std::to_string(1000000000 + frame));
    store.EndFrame(seconds);
}

void WriteKeysOfALateGame(PreferenceStore& store) {
    for (const char* kind : {"Sword", "Axe", "Shield", "Dagger", "Ring"}) {
        store.SetInt(std::string("Floor_") + kind, 20);
        store.SetInt(std::string("TakeCoin") + kind, 0);
    }
    for (int i = 0; i < 40; ++i) store.SetString("OrderId_" + std::to_string(i), "1|2|3|4|5|6");
    ASSERT_TRUE(store.Commit());
}

// A saved game on a disk with room for little more than the save: commits one per frame, fifty
// game seconds of them (run faster than any disk syncs), all land in their own frame. The journal
// is folded back before it fills the disk, or as soon as the disk has no room for it to grow.
TEST(SaveFaultsTest, ASmallDiskTakesEveryCommitOfALongSession) {
    TempDir dir;
    SmallDisk disk(1 << 30);
    WriteKeysOfALateGame(*OpenClean(dir.path()));  // closing folds the journal into the save
    disk.SetFree(192 * 1024);
    auto store = OpenClean(dir.path());
    for (int frame = 0; frame < 3000; ++frame) {
        PlayFrame(*store, frame);
        ASSERT_EQ(store->PendingWrites(), 0u) << "frame " << frame << ": " << store->saveProblem();
    }
    store.reset();
    EXPECT_EQ(OpenClean(dir.path())->GetString("Coin"), std::to_string(1000000000 + 2999));
}

// The same fast-forwarded headless, a commit per game second at five frames a second: the journal
// may grow further between fold-backs there, and a disk without room for that folds it back at once.
TEST(SaveFaultsTest, ASmallDiskTakesEveryCommitOfAFastForwardedSession) {
    TempDir dir;
    SmallDisk disk(1 << 30);
    WriteKeysOfALateGame(*OpenClean(dir.path()));
    disk.SetFree(192 * 1024);
    auto store = OpenClean(dir.path());
    store->SetCommitInterval(1);
    constexpr int kFrames = 5 * 1200;
    for (int frame = 0; frame < kFrames; ++frame) {
        PlayFrame(*store, frame, 0.2f);
        ASSERT_EQ(store->saveProblem(), "") << "frame " << frame;
        if (frame % 5 == 4) {
            ASSERT_EQ(store->PendingWrites(), 0u) << "frame " << frame;
        }
    }
    EXPECT_GT(disk.refused(), 0);  // the journal did reach the end of the disk
    store.reset();
    EXPECT_EQ(OpenClean(dir.path())->GetString("Coin"), std::to_string(1000000000 + kFrames - 1));
}

// Once its journal has its working size, the game saves on with no byte free at all.
TEST(SaveFaultsTest, AFullDiskStillTakesTheGamesCommitsInTheJournalsSpace) {
    TempDir dir;
    SmallDisk disk(1 << 30);
    auto store = OpenClean(dir.path());
    WriteKeysOfALateGame(*store);
    for (int frame = 0; frame < 1000; ++frame) PlayFrame(*store, frame);
    disk.SetFree(0);
    for (int frame = 1000; frame < 3000; ++frame) {
        PlayFrame(*store, frame);
        ASSERT_EQ(store->PendingWrites(), 0u) << "frame " << frame << ": " << store->saveProblem();
    }
}

// A write that needs room the disk does not have: every commit is refused whole, the player is
// told once, the frames keep their writes in memory, and all of them land together when room
// returns; the next start sees every one.
TEST(SaveFaultsTest, AFullDiskIsRetriedToldAndRecoveredWhenRoomReturns) {
    TempDir dir;
    SmallDisk disk(1 << 30);
    auto store = OpenClean(dir.path());
    WriteKeysOfALateGame(*store);
    disk.SetFree(16 * 1024);
    const std::size_t errors = Log::Count(LogLevel::Error);
    const std::string big(600 * 1024, 'x');
    store->SetString("big", big);
    for (int frame = 0; frame < 300; ++frame) {
        PlayFrame(*store, frame);
        ASSERT_NE(store->saveProblem(), "") << "frame " << frame;
    }
    EXPECT_GT(disk.refused(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_TRUE(Has(store->saveProblem(), dir.file().string())) << store->saveProblem();
    EXPECT_TRUE(Has(store->saveProblem(), "full")) << store->saveProblem();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, store->saveProblem()));
    EXPECT_GT(store->PendingWrites(), 1000u);
    // The tries thin out while the disk stays full: far fewer than one per frame.
    EXPECT_LT(disk.refused(), 60);

    disk.SetFree(4 << 20);
    int frame = 300;
    for (; frame < 300 + 130 && store->PendingWrites() > 0; ++frame) {
        store->SetInt("frame", frame);
        store->EndFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(store->PendingWrites(), 0u);
    EXPECT_EQ(store->saveProblem(), "");
    EXPECT_TRUE(Log::Contains(LogLevel::Info, dir.file().string() + " is saving again"));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    store.reset();
    auto reopened = OpenClean(dir.path());
    EXPECT_EQ(reopened->GetString("big"), big);
    EXPECT_EQ(reopened->GetInt("frame"), frame - 1);
    EXPECT_EQ(reopened->GetInt("MeltingNum"), 299 % 70);
}

// Closing with writes that could not be saved says how many.
TEST(SaveFaultsTest, ClosingWithUnsavedWritesCountsThem) {
    TempDir dir;
    SmallDisk disk(1 << 30);
    PreferenceStore::Use(OpenClean(dir.path()));
    disk.SetFree(0);
    PreferenceStore::Current().SetString("big", std::string(600 * 1024, 'x'));
    PreferenceStore::Current().SetInt("coin", 1);
    PreferenceStore::Current().SetInt("coin", 2);
    EXPECT_EQ(PreferenceStore::ResetCurrent(), 3u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, dir.file().string() + " was closed with 3 writes that could not be saved"));
    EXPECT_EQ(PreferenceStore::ResetCurrent(), 0u);  // the fresh in-memory store has nothing to lose
}

// ---------------------------------------------------------------------------------------------
// A save that cannot be written is refused, not replaced: the player's progress is still in it.

// Runs `open` in a child process as an ordinary user (root passes every permission check, so a
// root test would prove nothing) and returns what it wrote; "skip: ..." when that is impossible.
std::string AsAnotherUser(const std::function<std::string()>& open) {
    int fds[2];
    if (pipe(fds) != 0) return "skip: no pipe";
    const pid_t child = fork();
    if (child < 0) return "skip: no fork";
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            const char* text = "skip: cannot become the user nobody";
            (void)!write(fds[1], text, std::strlen(text));
            _exit(0);
        }
        Log::SetEcho(false);
        const std::string text = open();
        (void)!write(fds[1], text.data(), text.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

struct ReadOnlyCase {
    const char* name;
    fs::perms file, folder;
    const char* reason;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlySaveTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlySaveTest, RefusesToStartNamingFileAndReasonAndMovesNothing) {
    TempDir dir;
    {
        auto store = OpenClean(dir.path());
        store->SetInt("Level", 12);
        store->SetString("Coin", "123456");
    }
    fs::permissions(dir.file(), GetParam().file);
    fs::permissions(dir.path(), GetParam().folder);
    const auto before = Snapshot(dir.path());
    const std::string message = AsAnotherUser([&] {
        std::string text;
        auto store = PreferenceStore::OpenFile(dir.path(), &text);
        return store ? "opened: " + text : text;
    });
    if (message.starts_with("skip: ")) GTEST_SKIP() << message.substr(6);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(Has(message, "The save " + dir.file().string() + " cannot be written (")) << message;
    EXPECT_TRUE(Has(message, GetParam().reason)) << message;
    EXPECT_TRUE(Has(message, "Permission denied")) << message;
    EXPECT_FALSE(Has(message, "damaged")) << message;
    const auto after = Snapshot(dir.path());
    EXPECT_TRUE(after == before);
    fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(OpenClean(dir.path())->GetInt("Level"), 12);
}

using fs::perms;
const ReadOnlyCase kReadOnlyCases[] = {
    {"File", perms::owner_read | perms::group_read | perms::others_read, perms::all, "the file cannot be written"},
    {"Folder", perms::all, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                               perms::others_read | perms::others_exec,
     "its folder cannot be written"},
};
INSTANTIATE_TEST_SUITE_P(SaveFaults, ReadOnlySaveTest, ::testing::ValuesIn(kReadOnlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound database that is not this game's save is left alone, whatever is in it.
TEST(SaveFaultsTest, ADatabaseOfAnotherShapeIsRefusedAndLeftAlone) {
    const struct {
        const char* sql;
        const char* words;
    } cases[] = {
        {"CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, worth); INSERT INTO prefs VALUES('Level', 0, 3)",
         "its prefs table has the wrong shape (key TEXT PRIMARY KEY, type INTEGER, worth)"},
        {"CREATE TABLE notes(text); INSERT INTO notes VALUES('shopping')", "it has no prefs table but holds table \"notes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TempDir dir;
        Sql(dir.file(), c.sql);
        const auto before = Snapshot(dir.path());
        std::string message;
        EXPECT_EQ(PreferenceStore::OpenFile(dir.path(), &message), nullptr);
        EXPECT_TRUE(Has(message, "The save " + dir.file().string() + " is not a save of this game")) << message;
        EXPECT_TRUE(Has(message, c.words)) << message;
        EXPECT_TRUE(Snapshot(dir.path()) == before);
    }
}

// ---------------------------------------------------------------------------------------------
// One bad row is not a bad save: it is kept aside under "<key>.damaged", the rest is used.

struct BadRowCase {
    const char* name;
    const char* key;
    const char* sql;    // run on a save holding Level 3, EXP 1.5, Coin "12", Gold 4
    std::string_view aside;  // what "<key>.damaged" holds afterwards
    const char* words;  // what the message says of it
};
void PrintTo(const BadRowCase& c, std::ostream* out) { *out << c.name; }

const BadRowCase kBadRows[] = {
    {"TextInAnInteger", "Level", "UPDATE prefs SET value = 'abc' WHERE key = 'Level'", "abc",
     "holds the text \"abc\" where a 32-bit integer belongs"},
    {"IntegerBeyond32Bits", "Level", "UPDATE prefs SET value = 4294967296 WHERE key = 'Level'", "4294967296",
     "holds the integer 4294967296 where a 32-bit integer belongs"},
    {"IntegerInAFloat", "EXP", "UPDATE prefs SET value = 5 WHERE key = 'EXP'", "5",
     "holds the integer 5 where a float belongs"},
    {"FloatBeyondAFloat", "EXP", "UPDATE prefs SET value = 1e300 WHERE key = 'EXP'", "1.0e+300",
     "holds the float 1.0e+300 where a float belongs"},
    {"NullInAString", "Coin", "UPDATE prefs SET value = NULL WHERE key = 'Coin'", "", "holds NULL where text belongs"},
    {"BytesInAString", "Coin", "UPDATE prefs SET value = x'00ff' WHERE key = 'Coin'", std::string_view("\0\xff", 2),
     "holds the bytes \"\\x00\\xFF\" where text belongs"},
    {"UnknownTypeCode", "Level", "UPDATE prefs SET type = 7 WHERE key = 'Level'", "3",
     "has the unknown type code 7 (its value is the integer 3)"},
    {"TypeCodeNotANumber", "Level", "UPDATE prefs SET type = 'int' WHERE key = 'Level'", "3",
     "has a type code that is not a number (the text \"int\")"},
    {"NullTypeCode", "EXP", "UPDATE prefs SET type = NULL WHERE key = 'EXP'", "1.5",
     "has a type code that is not a number (NULL)"},
};

class BadRowTest : public ::testing::TestWithParam<BadRowCase> {};

TEST_P(BadRowTest, IsKeptAsideAndTheRestOfTheSaveIsUsed) {
    const BadRowCase& c = GetParam();
    TempDir dir;
    {
        auto store = OpenClean(dir.path());
        store->SetInt("Level", 3);
        store->SetFloat("EXP", 1.5f);
        store->SetString("Coin", "12");
        store->SetInt("Gold", 4);
    }
    Sql(dir.file(), c.sql);
    const std::string aside = std::string(c.key) + ".damaged";
    const std::string asideValue(c.aside);
    std::string message;
    auto store = PreferenceStore::OpenFile(dir.path(), &message);
    ASSERT_NE(store, nullptr) << message;
    EXPECT_TRUE(Has(message, "The save " + dir.file().string() + ": the key \"" + c.key + "\" " + c.words +
                                 "; the value is kept under \"" + aside + "\" and the game reads the key as missing"))
        << message;
    EXPECT_TRUE(Log::Contains(LogLevel::Error, message));
    EXPECT_FALSE(store->HasKey(c.key));
    EXPECT_EQ(store->GetString(aside), asideValue);
    EXPECT_EQ(store->Entries().size(), 4u);
    EXPECT_EQ(store->GetInt("Gold"), 4);
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
    store.reset();
    // Set aside in the file too: the next start finds a sound save.
    auto again = OpenClean(dir.path());
    EXPECT_FALSE(again->HasKey(c.key));
    EXPECT_EQ(again->GetString(aside), asideValue);
}

INSTANTIATE_TEST_SUITE_P(SaveFaults, BadRowTest, ::testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged value can be anything: the message quotes a bounded, escaped piece of it.
TEST(SaveFaultsTest, AHugeDamagedValueIsQuotedBoundedAndEscaped) {
    TempDir dir;
    OpenClean(dir.path())->SetInt("Level", 3);
    const std::string value = "\x1b[2J" + std::string(10 << 20, 'x');
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE prefs SET value = ?1 WHERE key = 'Level'", -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_text64(stmt, 1, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    std::string message;
    auto store = PreferenceStore::OpenFile(dir.path(), &message);
    ASSERT_NE(store, nullptr);
    EXPECT_LT(message.size(), 600u);
    EXPECT_EQ(message.find('\x1b'), std::string::npos);
    EXPECT_TRUE(Has(message, "\"\\x1B[2Jxxx")) << message;
    EXPECT_TRUE(Has(message, "… (" + std::to_string(value.size()) + " bytes)")) << message;
    EXPECT_EQ(store->GetString("Level.damaged"), value);
}

}  // namespace
