/*
 * Drives a key-value preference store through its public calls and checks what callers, other
 * readers and the next start then see. The semantics tests run once in memory and once on a file;
 * most of the others reopen the save, so they judge what reached the disk and not what the first
 * store remembers. Set calls add pending writes, which land at Commit, at the EndFrame that
 * completes a commit interval, or when the store is destroyed. Later groups damage the file before
 * opening it, kill a child process while it writes, and swap the process-wide current store. The
 * log is process-wide too, so error counts are compared with one taken beforehand.
 */
#include "engine/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include <sqlite3.h>

#include "engine/Log.h"
#include "StoreFiles.h"

namespace fs = std::filesystem;
using namespace store_test;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;
using engine::PrefType;
using engine::PrefValue;

namespace {

// Compares floats by bit pattern, because 0.0f == -0.0f is true and a lost sign would otherwise
// pass unnoticed.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// ---------------------------------------------------------------------------------------------
// Semantics shared by the file store and the in-memory store.

enum class Backend { Memory, File };

// Each TEST_P body on this fixture runs once per Backend, so it may expect only what both stores
// do.
class PreferenceStoreSemanticsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        store = GetParam() == Backend::Memory ? PreferenceStore::OpenMemory() : OpenClean(dir.path());
        // A fatal failure in SetUp keeps the test body from running, so the bodies use store
        // without checking it.
        ASSERT_NE(store, nullptr);
    }
    // Declared before store, so it is destroyed after it: the store still has its folder when its
    // destructor commits.
    TempDir dir;
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(PreferenceStoreSemanticsTest, ReadsOfAnotherTypeOrAMissingKeyGiveNothing) {
    store->SetInt("coin", 42);
    store->SetFloat("speed", 1.5f);
    store->SetString("name", "Forge");
    // An empty type stands for a key that was not written; the HasKey expectation is derived from
    // it.
    struct Case { const char* key; std::optional<PrefType> type; bool isInt, isFloat, isString; };
    const Case cases[] = {
        {"coin", PrefType::Int, true, false, false},
        {"speed", PrefType::Float, false, true, false},
        {"name", PrefType::String, false, false, true},
        {"missing", std::nullopt, false, false, false},
    };
    // A stored key answers through the getter of its own type and no other: the int 42 is not
    // offered as a float or as text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->TypeOf(c.key), c.type);
        EXPECT_EQ(store->HasKey(c.key), c.type.has_value());
        EXPECT_EQ(store->GetInt(c.key).has_value(), c.isInt);
        EXPECT_EQ(store->GetFloat(c.key).has_value(), c.isFloat);
        EXPECT_EQ(store->GetString(c.key).has_value(), c.isString);
    }
    EXPECT_EQ(store->GetInt("coin"), 42);
    EXPECT_EQ(store->GetFloat("speed"), 1.5f);
    EXPECT_EQ(store->GetString("name"), "Forge");
}

TEST_P(PreferenceStoreSemanticsTest, WritingAnotherTypeReplacesTheValueAndItsType) {
    store->SetInt("level", 3);
    store->Commit();
    // Replaces a value that is already committed; the SetFloat further down replaces one that is
    // still pending. Both must leave a single entry.
    store->SetString("level", "three");
    EXPECT_EQ(store->TypeOf("level"), PrefType::String);
    EXPECT_EQ(store->GetInt("level"), std::nullopt);
    EXPECT_EQ(store->GetString("level"), "three");
    store->SetFloat("level", 3.25f);
    EXPECT_EQ(store->GetFloat("level"), 3.25f);
    EXPECT_EQ(store->GetString("level"), std::nullopt);
    EXPECT_EQ(store->Entries().size(), 1u);
}

TEST_P(PreferenceStoreSemanticsTest, PendingWritesCountUntilCommit) {
    EXPECT_EQ(store->PendingWrites(), 0u);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    // A second write to the same key counts again: three calls on two keys give 3 pending writes.
    store->SetInt("a", 3);
    EXPECT_EQ(store->PendingWrites(), 3u);
    store->Commit();
    EXPECT_EQ(store->PendingWrites(), 0u);
    // Writing what a key already holds is no write; the same bits of another type are.
    store->SetInt("a", 3);
    EXPECT_EQ(store->PendingWrites(), 0u);
    store->SetFloat("a", 3.0f);
    EXPECT_EQ(store->PendingWrites(), 1u);
    store->SetFloat("z", 0.0f);
    store->Commit();
    // Equal to the stored 0.0f by value but not by bits. That it counts as a write shows that the
    // check for an unchanged value must look at the bits.
    store->SetFloat("z", -0.0f);
    EXPECT_EQ(store->PendingWrites(), 1u);
    store->Commit();
    EXPECT_EQ(Bits(*store->GetFloat("z")), Bits(-0.0f));
}

TEST_P(PreferenceStoreSemanticsTest, EntriesAreSortedByKey) {
    // Written in the order b, c, a and with three types, so neither insertion order nor grouping
    // by type would give the expected a, b, c.
    store->SetString("b", "2");
    store->SetInt("c", 3);
    store->SetFloat("a", 1.0f);
    const auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(entries[0], (std::pair<std::string, PrefValue>{"a", 1.0f}));
    EXPECT_EQ(entries[1], (std::pair<std::string, PrefValue>{"b", std::string("2")}));
    EXPECT_EQ(entries[2], (std::pair<std::string, PrefValue>{"c", 3}));
}

TEST_P(PreferenceStoreSemanticsTest, DeleteAllRemovesEveryKey) {
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->Commit();
    store->DeleteAll();
    // Dropping both keys counts as one write, and the reads below see them gone before any commit.
    EXPECT_EQ(store->PendingWrites(), 1u);
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_FALSE(store->HasKey("a"));
    store->SetInt("c", 7);  // a write after DeleteAll in the same frame survives it
    store->Commit();
    EXPECT_EQ(store->Entries().size(), 1u);
    EXPECT_EQ(store->GetInt("c"), 7);
}

TEST_P(PreferenceStoreSemanticsTest, NaNIsRefusedAndThePreviousValueStays) {
    store->SetFloat("ratio", 0.5f);
    store->Commit();
    const std::size_t errors = Log::Count(LogLevel::Error);
    store->SetFloat("ratio", std::numeric_limits<float>::quiet_NaN());
    // Refusing NaN for a key that does not exist must not create the key with some other value.
    store->SetFloat("fresh", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->GetFloat("ratio"), 0.5f);
    EXPECT_FALSE(store->HasKey("fresh"));
    EXPECT_EQ(store->PendingWrites(), 0u);
    // One error for each refused call, two in all.
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 2);
}

INSTANTIATE_TEST_SUITE_P(PreferenceStore, PreferenceStoreSemanticsTest, ::testing::Values(Backend::Memory, Backend::File),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "File"; });

// ---------------------------------------------------------------------------------------------
// The file store.

TEST(PreferenceStoreTest, ReopenReadsBackEveryTypeExactly) {
    TempDir dir;
    // The length is given because a string built from the bare literal would end at the first zero
    // byte and hold just "a". The key with a zero byte in the list below is built the same way.
    const std::string nul("a\0b", 3);
    // Covers the ends of both number ranges, values that are easily rounded or lose their sign,
    // and text with zero bytes, SQL or nothing in it. Keys get the same treatment as values, since
    // both must pass through the database unchanged.
    const std::vector<std::pair<std::string, PrefValue>> values = {
        {"int.max", std::numeric_limits<int32_t>::max()},
        {"int.min", std::numeric_limits<int32_t>::min()},
        {"int.zero", 0},
        {"float.tenth", 0.1f},
        {"float.negzero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"float.-inf", -std::numeric_limits<float>::infinity()},
        {"float.third", 1.0f / 3.0f},
        {"string.empty", std::string()},
        {"string.utf8", std::string("Кузница ⚒ 鍛冶")},
        {"string.nul", nul},
        {"string.long", std::string(100000, 'x')},
        {"string.sql", std::string("'); DROP TABLE prefs; --")},
        {"'); DROP TABLE prefs; --", 5},
        {"", std::string("empty key")},
        {std::string("k\0ey", 4), 9},
    };
    {
        auto store = OpenClean(dir.path());
        for (const auto& [key, value] : values) {
            if (const auto* i = std::get_if<int32_t>(&value)) store->SetInt(key, *i);
            else if (const auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
            else store->SetString(key, std::get<std::string>(value));
        }
        store->Commit();
    }
    auto store = OpenClean(dir.path());
    // With equal counts, the per-key checks below also rule out extra rows and keys that were
    // merged.
    ASSERT_EQ(store->Entries().size(), values.size());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        // The cast works only while the alternatives of PrefValue stand in the same order as the
        // values of PrefType.
        ASSERT_EQ(store->TypeOf(key), static_cast<PrefType>(value.index()));
        if (const auto* i = std::get_if<int32_t>(&value)) EXPECT_EQ(store->GetInt(key), *i);
        else if (const auto* f = std::get_if<float>(&value)) EXPECT_EQ(Bits(*store->GetFloat(key)), Bits(*f));
        else EXPECT_EQ(store->GetString(key), std::get<std::string>(value));
    }
}

// New saves get 1 KB pages; a save made before that has SQLite's 4 KB ones (another program may
// have written any size): it is read, written on and kept with its own, in a sound file.
TEST(PreferenceStoreTest, PagesOfANewSaveAreSmallAndAnOlderSaveKeepsItsOwn) {
    // Gives the page size and the integrity result as one text, such as "1024 ok". If any step
    // fails the text stays empty, so the caller's comparison fails too.
    auto pageSize = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        std::string result;
        // The column text belongs to the statement, so it is copied into result before the
        // statement is finalized.
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT (SELECT page_size FROM pragma_page_size) || ' ' || "
                                   "(SELECT integrity_check FROM pragma_integrity_check)", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Finalize comes before close, since SQLite will not close a connection that still has a
        // statement. Both calls accept null, so the failure paths can run through here as well.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    };
    {
        TempDir fresh;
        // The temporary store is destroyed at the end of this statement, which commits the value
        // and closes the file before pageSize opens it.
        OpenClean(fresh.path())->SetString("Coin", std::string(3000, '7'));  // more than a page
        EXPECT_EQ(pageSize(fresh.file()), "1024 ok");
        EXPECT_EQ(OpenClean(fresh.path())->GetString("Coin"), std::string(3000, '7'));
    }
    // 4096 is the size named above; 65536 is the largest page SQLite supports.
    for (const int size : {4096, 65536}) {
        SCOPED_TRACE(size);
        TempDir dir;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
        // The page size has to be set first: SQLite does not change it once the database is in WAL
        // mode. The rows use type code 0 for an integer and 2 for text, which the GetInt and
        // GetString below rely on.
        const std::string made = "PRAGMA page_size=" + std::to_string(size) +
                                 "; PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value);"
                                 " INSERT INTO prefs VALUES('Level', 0, 30), ('Coin', 2, '987654321')";
        // EXPECT and not ASSERT, so a failure still reaches the close below.
        EXPECT_EQ(sqlite3_exec(db, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        {
            auto store = OpenClean(dir.path());
            EXPECT_EQ(store->GetInt("Level"), 30);
            EXPECT_EQ(store->GetString("Coin"), "987654321");
            store->SetCommitInterval(1.0f);
            // Fifty rows of 400 bytes, 20,000 bytes in all, make a file with 4096-byte pages grow
            // by several pages, so new pages are written at the old size too.
            for (int second = 0; second < 50; ++second) {
                store->SetString("Coin", std::to_string(987654321 + second));
                store->SetString("Order_" + std::to_string(second), std::string(400, 'o'));
                ASSERT_TRUE(store->Commit());
            }
        }
        EXPECT_EQ(pageSize(dir.file()), std::to_string(size) + " ok");
        EXPECT_EQ(OpenClean(dir.path())->GetString("Coin"), std::to_string(987654321 + 49));
    }
}

TEST(PreferenceStoreTest, DestructionCommitsTheOpenFrame) {
    TempDir dir;
    // There is no Commit call here: the temporary store's destructor is what saves the value.
    OpenClean(dir.path())->SetInt("coin", 12);
    EXPECT_EQ(OpenClean(dir.path())->GetInt("coin"), 12);
}

TEST(PreferenceStoreTest, AFrameLandsOnlyAtCommitAndAllTogether) {
    TempDir dir;
    auto game = OpenClean(dir.path());
    game->SetInt("coin", 100);
    game->SetInt("level", 2);
    EXPECT_TRUE(OpenClean(dir.path())->Entries().empty());  // another reader sees the frame only once committed
    game->Commit();
    {
        auto reader = OpenClean(dir.path());
        EXPECT_EQ(reader->GetInt("coin"), 100);
        EXPECT_EQ(reader->GetInt("level"), 2);
    }
    game->DeleteAll();
    game->SetInt("level", 1);
    // The open frame has dropped two keys and written one, yet a reader still counts the two from
    // the last commit.
    EXPECT_EQ(OpenClean(dir.path())->Entries().size(), 2u);
    game->Commit();
    const auto entries = OpenClean(dir.path())->Entries();
    // The order within the frame must hold on disk: were the DeleteAll applied after the write to
    // level, the file would end up empty.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<std::string, PrefValue>{"level", 1}));
}

TEST(PreferenceStoreTest, AFrameWithNoWriteChangesNoFile) {
    TempDir dir;
    auto store = OpenClean(dir.path());
    store->SetInt("coin", 1);
    store->Commit();
    // Takes the name and bytes of every file in the folder, so a touched journal counts as a
    // change as well. Sorted because directory iteration has no fixed order.
    auto snapshot = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            files.emplace_back(entry.path().filename().string(), ReadBytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = snapshot();
    ASSERT_FALSE(before.empty());
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(store->GetInt("coin"), 1);
        store->SetInt("coin", 1);  // the value it already holds
        EXPECT_EQ(store->PendingWrites(), 0u);
        store->Commit();
    }
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of whole files.
    EXPECT_TRUE(snapshot() == before);
    store->SetInt("coin", 2);
    store->Commit();
    EXPECT_FALSE(snapshot() == before);  // the comparison does see a real commit
}

// Another program holding the save's write lock: the commit is refused, rolled back whole and
// written again, keys and all, once the lock is gone; the player is told once, not every frame.
TEST(PreferenceStoreTest, ACommitRefusedByTheDatabaseIsRetriedFromMemory) {
    TempDir dir;
    auto game = OpenClean(dir.path());
    game->SetInt("coin", 1);
    ASSERT_TRUE(game->Commit());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nobody.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const std::size_t errors = Log::Count(LogLevel::Error);
    // One key that is already in the file and one that is new, so the retry has to carry both an
    // update and an added row.
    game->SetInt("coin", 5);
    game->SetInt("gold", 6);
    EXPECT_FALSE(game->Commit());
    // The second refusal must neither lose nor double the two pending writes, and must add no
    // second error to the log.
    EXPECT_FALSE(game->Commit());
    EXPECT_EQ(game->PendingWrites(), 2u);
    EXPECT_EQ(game->GetInt("coin"), 5);
    EXPECT_NE(game->saveProblem().find(dir.file().string()), std::string::npos) << game->saveProblem();
    EXPECT_NE(game->saveProblem().find("locked"), std::string::npos) << game->saveProblem();
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(game->Commit());
    EXPECT_EQ(game->PendingWrites(), 0u);
    EXPECT_EQ(game->saveProblem(), "");
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "is saving again"));
    auto reopened = OpenClean(dir.path());
    EXPECT_EQ(reopened->GetInt("coin"), 5);
    EXPECT_EQ(reopened->GetInt("gold"), 6);
}

// Headless runs commit once per game second: the frames in between land together at that commit.
// The store holds its file alone then, so what it has saved is read from a copy of its files, which
// is what a process killed at that moment would leave.
TEST(PreferenceStoreTest, WithACommitIntervalTheFramesOfItLandTogether) {
    TempDir dir;
    auto game = OpenClean(dir.path());
    game->SetCommitInterval(1.0f);
    // The -shm file is left out because SQLite rebuilds that index from the WAL. The WAL is copied
    // only if it exists. The store opened on the copy is a temporary, closed before the copy's
    // folder goes away.
    auto saved = [&] {
        TempDir copy;
        for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal"})
            if (fs::exists(dir.path() / name)) fs::copy_file(dir.path() / name, copy.path() / name);
        return OpenClean(copy.path())->Entries();
    };
    std::string message;
    // A second open while the first store holds the file must fail with a reason, not wait or
    // share it.
    EXPECT_EQ(PreferenceStore::OpenFile(dir.path(), &message), nullptr);
    EXPECT_NE(message.find("locked"), std::string::npos) << message;
    // Frames 1 to 59 stay just short of a second and make two writes each, hence the 118 pending
    // below.
    for (int frame = 1; frame < 60; ++frame) {
        game->SetInt("frame", frame);
        game->SetInt("frame_" + std::to_string(frame % 3), frame);
        game->EndFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(game->PendingWrites(), 2u * 59);
    EXPECT_TRUE(saved().empty());
    game->SetInt("frame", 60);
    // This is the sixtieth frame. 1/60 has no exact float form, yet the commit must come here and
    // not a frame later.
    game->EndFrame(1.0f / 60.0f);
    EXPECT_EQ(game->PendingWrites(), 0u);
    const auto rows = saved();
    // Frame 60 writes only "frame". The others keep their last values: 57, 58 and 59 leave the
    // remainders 0, 1 and 2 when divided by 3.
    const std::vector<std::pair<std::string, PrefValue>> expected = {
        {"frame", 60}, {"frame_0", 57}, {"frame_1", 58}, {"frame_2", 59}};
    EXPECT_EQ(rows, expected);
    // Idle frames do not count towards the next second: a write is committed a second after it.
    for (int frame = 0; frame < 120; ++frame) game->EndFrame(1.0f / 60.0f);
    game->SetInt("frame", 61);
    // Had the 120 idle frames counted, the second would have been over before these 59 frames
    // were, and the write would no longer be pending.
    for (int frame = 0; frame < 59; ++frame) game->EndFrame(1.0f / 60.0f);
    EXPECT_EQ(game->PendingWrites(), 1u);
    game->EndFrame(1.0f / 60.0f);
    EXPECT_EQ(game->PendingWrites(), 0u);
    // Without the interval the file is open to other readers again.
    game->SetCommitInterval(0);
    EXPECT_EQ(OpenClean(dir.path())->GetInt("frame"), 61);
}

// The journal's frames are written a commit at a time; none may wait in the process once a commit
// has returned. Checked on copies of the files, as a process killed then leaves them, over commits
// of one page and of many (more than one write's worth) and across the journal starting over.
TEST(PreferenceStoreTest, ACopyTakenAfterAnyCommitHoldsIt) {
    TempDir dir;
    auto game = OpenClean(dir.path());
    game->SetCommitInterval(1.0f);
    const fs::path journal = dir.path() / "prefs.sqlite3-wal";
    // Bytes 16-23 of the journal's header change each time it starts over.
    auto salts = [&] { return ReadBytes(journal).substr(16, 8); };
    std::string firstSalts;
    for (int commit = 1; commit <= 120; ++commit) {
        // A new number each time, since writing the value already held is no write and would leave
        // the commit with nothing to do.
        game->SetInt("commit", commit);
        // Every other commit some 50 pages, the rest one.
        if (commit % 2 == 0) game->SetString("big", std::string(200 * 1024, static_cast<char>('a' + commit % 26)));
        ASSERT_TRUE(game->Commit());
        // Read after the first commit, when the journal has a header to read.
        if (commit == 1) firstSalts = salts();
        // Only the remainders 0 and 1 go on to the copy: commits 6 and 7, 12 and 13 and so on.
        // Each such pair is a large commit followed by a small one, so both kinds are checked
        // while 40 of the 120 commits are copied.
        if (commit % 6 > 1) continue;
        TempDir copy;
        for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal"}) fs::copy_file(dir.path() / name, copy.path() / name);
        auto saved = OpenClean(copy.path());
        ASSERT_EQ(saved->GetInt("commit"), commit);
        EXPECT_EQ(saved->GetString("big"), game->GetString("big")) << "commit " << commit;
    }
    EXPECT_NE(salts(), firstSalts);  // the journal did start over
}

TEST(PreferenceStoreTest, AnEmptyFileIsANewStoreNotDamage) {
    TempDir dir;
    WriteBytes(dir.file(), "");
    auto store = OpenClean(dir.path());
    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("a", 1);
    // Destroying the store commits the write and closes the file, so the next line reads what was
    // saved.
    store.reset();
    EXPECT_EQ(OpenClean(dir.path())->GetInt("a"), 1);
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
}

TEST(PreferenceStoreTest, OpenFileCreatesTheFolder) {
    TempDir dir;
    // Two levels are missing, so creating just the last folder would not be enough.
    const fs::path nested = dir.path() / "save" / "slot";
    OpenClean(nested)->SetString("k", "v");
    EXPECT_TRUE(fs::exists(nested / "prefs.sqlite3"));
}

TEST(PreferenceStoreTest, AFolderThatCannotBeMadeGivesNoStoreAndSaysWhy) {
    TempDir dir;
    // A plain file where a parent folder is needed makes creation fail for every user, root
    // included, which permission bits would not.
    WriteBytes(dir.path() / "plain-file", "x");
    std::string message;
    EXPECT_EQ(PreferenceStore::OpenFile(dir.path() / "plain-file" / "save", &message), nullptr);
    EXPECT_NE(message.find("plain-file"), std::string::npos) << message;
}

// ---------------------------------------------------------------------------------------------
// Files SQLite finds damaged: moved aside, reported, replaced by an empty store.

constexpr const char* kMarkerKey = "zz-marker-key";
// The damage functions find this row by searching the raw bytes of the file, so nothing else the
// test stores may contain the marker texts.
constexpr const char* kMarkerValue = "marker-value";

// The table row is key, type byte, value; the primary-key index keeps the key followed by a row id.
std::string MarkerRow(char typeByte) { return std::string(kMarkerKey) + typeByte + kMarkerValue; }

// One way to spoil a closed save. Both cases overwrite bytes in place and keep the file's length.
struct DamageCase {
    const char* name;
    // Returns nothing because the ASSERT macros used inside need a function returning void.
    void (*damage)(std::string& bytes);
    const char* problem;  // words the report must carry
};

// GoogleTest finds this by overload and prints the case's name; without it the output would show
// the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// The first case destroys the header, so SQLite does not recognise the file at all. The second
// leaves a readable database whose parts disagree, which takes an integrity check to notice.
const DamageCase kDamageCases[] = {
    {"Garbage",
     [](std::string& bytes) {
         // The fixed seed gives the same garbage on every run.
         std::mt19937 random(7);
         for (char& c : bytes) c = static_cast<char>(random());
     },
     "not a database"},
    {"IndexOutOfStepWithTable",
     [](std::string& bytes) {
         // The marker is text, so its type byte is 2.
         const std::string row = MarkerRow('\x02');
         const auto tableAt = bytes.find(row);
         ASSERT_NE(tableAt, std::string::npos);
         auto at = bytes.find(kMarkerKey);
         // The key is in the file twice, in the table row and in the index, and either may come
         // first. The longer pattern has located the row, so if the first hit is the row, the next
         // one is the index entry.
         if (at == tableAt) at = bytes.find(kMarkerKey, at + 1);
         ASSERT_NE(at, std::string::npos);
         // "zz-marker-key" becomes "zz-qarker-key": the same length and still sorted after "coin",
         // so the mismatch with the table is all that is wrong.
         bytes[at + 3] = 'q';  // the index entry now names a key no row has
     },
     "integrity check"},
};

class PreferenceStoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PreferenceStoreDamageTest, IsMovedAsideReportedAndReplacedByAnEmptyStore) {
    TempDir dir;
    {
        auto store = OpenClean(dir.path());
        store->SetInt("coin", 250);
        store->SetString(kMarkerKey, kMarkerValue);
    }
    // A WAL left behind could supply intact pages and hide the damage done to the main file.
    ASSERT_FALSE(fs::exists(dir.path() / "prefs.sqlite3-wal"));  // closing folded the WAL in
    std::string bytes = ReadBytes(dir.file());
    GetParam().damage(bytes);
    // A failed ASSERT in the damage function leaves only that function, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    WriteBytes(dir.file(), bytes);

    std::string message;
    auto store = PreferenceStore::OpenFile(dir.path(), &message);
    ASSERT_NE(store, nullptr) << message;
    EXPECT_TRUE(store->Entries().empty());
    const auto damaged = DamagedFiles(dir.path());
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_TRUE(ReadBytes(damaged[0]) == bytes);  // moved, not rewritten
    EXPECT_NE(message.find(dir.file().string() + " is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find(damaged[0].string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    // The text handed to the caller is also the one logged as an error.
    EXPECT_TRUE(Log::Contains(LogLevel::Error, message));

    // The fresh store is a sound one that keeps what it is given.
    store->SetInt("coin", 1);
    store.reset();
    EXPECT_EQ(OpenClean(dir.path())->GetInt("coin"), 1);
    EXPECT_EQ(DamagedFiles(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(PreferenceStore, PreferenceStoreDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStoreTest, DamageMovesTheWalAndShmAlongAndNeverReusesAName) {
    TempDir dir;
    const std::string garbage(4096, '\x5a');
    WriteBytes(dir.file(), garbage);
    WriteBytes(dir.path() / "prefs.sqlite3-wal", "wal bytes");
    WriteBytes(dir.path() / "prefs.sqlite3-shm", "shm bytes");
    std::string first;
    // The returned store is a temporary, so the fresh save is closed again before the folder is
    // inspected.
    ASSERT_NE(PreferenceStore::OpenFile(dir.path(), &first), nullptr);
    // With true the companion files are listed as well. The indexes below rely on the order: bare
    // name, then -shm, then -wal.
    const auto aside = DamagedFiles(dir.path(), true);
    ASSERT_EQ(aside.size(), 3u);
    EXPECT_TRUE(ReadBytes(aside[0]) == garbage);
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-shm");  // SQLite rebuilds this index, so no content check
    EXPECT_EQ(aside[2].string(), aside[0].string() + "-wal");
    EXPECT_EQ(ReadBytes(aside[2]), "wal bytes");

    // Damaged again within the same second: a second name, the first copy untouched.
    WriteBytes(dir.file(), garbage);
    std::string second;
    ASSERT_NE(PreferenceStore::OpenFile(dir.path(), &second), nullptr);
    EXPECT_EQ(DamagedFiles(dir.path()).size(), 2u);
    // The message names the file the save was moved to, so two different names give two different
    // texts.
    EXPECT_NE(first, second);
    EXPECT_TRUE(ReadBytes(aside[0]) == garbage);
}

// ---------------------------------------------------------------------------------------------
// A process killed at any moment loses at most the frame it was in, committing each frame or
// holding its file alone as a headless run does.

// The child: writes frame after frame and reports each committed one on `report`; `headless`, with
// the file held alone as a headless run holds it.
[[noreturn]] void WriteFramesUntilKilled(const fs::path& dir, int report, int32_t first, bool headless) {
    auto store = PreferenceStore::OpenFile(dir);
    // _exit ends the forked child without running the test program's exit handlers. The codes 3
    // and 4 appear in the parent's failure text and tell a failed open from a failed report.
    if (!store) _exit(3);
    if (headless) store->SetCommitInterval(1.0f);
    for (int32_t frame = first;; ++frame) {
        // pair_a is written first and pair_b last, with the fillers between them, so a frame that
        // landed in part would show as values that differ.
        store->SetInt("pair_a", frame);
        for (int i = 0; i < 32; ++i) store->SetString("filler" + std::to_string(i), std::to_string(frame));
        store->SetInt("frame", frame);
        store->SetInt("pair_b", frame);
        store->Commit();
        // Sent after Commit returns, so a frame number the parent has read is one the file must
        // already hold.
        if (write(report, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
}

TEST(PreferenceStoreTest, AKilledProcessLosesAtMostTheCurrentFrame) {
    TempDir dir;
    // Carried from round to round: each child continues in the same folder, one past the last
    // frame found on disk.
    int32_t committed = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // Rounds 1 and 3 hold the file alone; rounds 0 and 2 do not.
            WriteFramesUntilKilled(dir.path(), fds[1], committed + 1, round % 2 == 1);
        }
        // The parent must drop its own write end, or read would wait forever once the child is
        // dead.
        close(fds[1]);
        // The run before the kill gets longer each round: 25, 65, 105 and 145 frames past the last
        // one saved.
        const int32_t target = committed + 25 + 40 * round;
        int32_t reported = committed, frame = 0;
        bool killed = false;
        // Keeps reading after the kill until the pipe is empty, so reported ends as the last frame
        // the child announced and not the one that triggered the signal.
        while (read(fds[0], &frame, sizeof frame) == sizeof frame) {
            reported = frame;
            if (!killed && frame >= target) {
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        // Waits until the child is gone, so its file locks are released before the save is opened.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Death by any other cause, such as exit code 3 or 4, means the kill was not what ended
        // the writing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        ASSERT_GE(reported, target);

        auto store = OpenClean(dir.path());
        ASSERT_NE(store, nullptr);
        const auto last = store->GetInt("frame");
        ASSERT_TRUE(last.has_value());
        // The child may die after a commit but before reporting it. With 30 as the last report,
        // the file may hold 30 or 31.
        EXPECT_GE(*last, reported);
        EXPECT_LE(*last, reported + 1);  // at most the frame it was committing when killed
        EXPECT_EQ(store->GetInt("pair_a"), last);
        EXPECT_EQ(store->GetInt("pair_b"), last);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(store->GetString("filler" + std::to_string(i)), std::to_string(*last));
        committed = *last;
    }
    // Four recoveries in a row must not have taken an interrupted journal for damage.
    EXPECT_TRUE(DamagedFiles(dir.path()).empty());
}

// ---------------------------------------------------------------------------------------------
// The current store.

class PreferenceStoreCurrentTest : public ::testing::Test {
protected:
    // The current store outlives a test, so it is dropped after each one to keep its keys out of
    // the next.
    void TearDown() override { PreferenceStore::ResetCurrent(); }
};

TEST_F(PreferenceStoreCurrentTest, StartsAsAnEmptyInMemoryStore) {
    // Drops whatever an earlier test in the same process may have left.
    PreferenceStore::ResetCurrent();
    EXPECT_TRUE(PreferenceStore::Current().Entries().empty());
    // An empty path is how a store without a file shows itself.
    EXPECT_TRUE(PreferenceStore::Current().File().empty());
    PreferenceStore::Current().SetInt("coin", 3);
    EXPECT_EQ(PreferenceStore::Current().GetInt("coin"), 3);
    PreferenceStore::ResetCurrent();
    EXPECT_FALSE(PreferenceStore::Current().HasKey("coin"));
}

TEST_F(PreferenceStoreCurrentTest, UseCommitsAndReplacesThePreviousStore) {
    TempDir dir;
    PreferenceStore::Use(OpenClean(dir.path()));
    EXPECT_EQ(PreferenceStore::Current().File(), dir.file());
    PreferenceStore::Current().SetInt("coin", 9);
    // Nothing has committed the 9 yet: Use has to save the old store as it replaces it. This also
    // closes the file before dir is removed.
    PreferenceStore::Use(PreferenceStore::OpenMemory());
    EXPECT_FALSE(PreferenceStore::Current().HasKey("coin"));
    EXPECT_EQ(OpenClean(dir.path())->GetInt("coin"), 9);
}

}  // namespace
