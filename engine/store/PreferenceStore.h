#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Enum.h"

// SQLite stays behind this header: only the store's own .cpp files see its declarations.
struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The stored type of a value; the numbers are the `type` column of the prefs table.
enum class PrefType { Int = 0, Float = 1, String = 2 };
using PrefValue = std::variant<int32_t, float, std::string>;

// Typed integer / float / string values per key, kept in one SQLite table
// prefs(key TEXT PRIMARY KEY, type INTEGER, value) with a WAL journal.
// Reads come from a map loaded once at open. A write changes the map and marks its key; the commit
// at the end of the frame writes the marked keys in one transaction with prepared statements: a
// crash loses at most the writes since the last commit, and the keys written within one frame land
// together or not at all. A commit the database refuses (a full disk, a lock held elsewhere) is
// rolled back whole and tried again later with the marks kept. Used from one thread, like the frame
// loop; a file store folds its WAL back into the database on a thread of its own.
class PreferenceStore {
public:
    // The store the game uses; before anything calls Use(), an in-memory store made on first use.
    static PreferenceStore& Current();
    // Makes `store` the current one, committing and closing the previous one first.
    static void Use(std::unique_ptr<PreferenceStore> store);
    // Commits and closes the current store; the next Current() makes a fresh in-memory one. Returns
    // how many writes could not be saved (closing says so in the log).
    static std::size_t ResetCurrent();

    // How a file store journals its frames. Wal suits a disk: the store folds the journal back on a
    // thread of its own. Rollback keeps a journal file only while a commit runs, so between frames
    // the folder holds the database alone and a copy of the folder taken then is complete (the
    // browser copies its save folder out to IndexedDB); it needs no thread.
    enum class Journal { Wal, Rollback };

    // A store with the same semantics that lives in memory only (tests).
    static std::unique_ptr<PreferenceStore> OpenMemory();
    // <dir>/prefs.sqlite3, creating dir when missing. *message is cleared when all is well.
    // - A file SQLite itself finds damaged is moved aside to prefs.sqlite3.damaged-<YYYYmmdd-HHMMSS>
    //   (with its -wal/-shm), reported in the log and in *message, and a fresh empty store is opened.
    // - A row whose value does not match its type is kept aside as text under "<key>.damaged", its
    //   key reads as missing, and it is reported in the log and in *message; the rest is used.
    // - A save that cannot be written (read-only file, folder or disk), cannot be read, is locked, or
    //   is not this game's gives nullptr and *message names the file and the reason (the log only
    //   when `message` is null: the caller reports it); nothing in the folder is changed.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& dir,
                                                     std::string* message = nullptr,
                                                     Journal journal = Journal::Wal);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // Commits, then closes the database; writes that could not be saved are counted in the log.
    ~PreferenceStore();

    // The value under `key`; nullopt when the key is missing or holds another type.
    std::optional<int32_t> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    // The stored type of `key`, nullopt when missing.
    std::optional<PrefType> TypeOf(std::string_view key) const;

    // Stores `v` under `key` (replacing any value of any type) and marks the key for the commit.
    // Writing the value a key already holds, with its type, is no write at all.
    void SetInt(std::string_view key, int32_t v);
    // A NaN is refused with an error (SQLite cannot keep it) and the previous value stays.
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    // Removes every key, at the next commit.
    void DeleteAll();
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, PrefValue>> Entries() const;

    // The end of a frame of `seconds` (engine frame step 7): commits, or, with a commit interval,
    // once that much frame time has passed since the first write not yet committed. While saving
    // fails, the next tries come after 1, 2, 4 ... 64 commits that were due.
    void EndFrame(float seconds);
    // Writes every marked key now, in one transaction. False when the database refused: the
    // transaction is rolled back, the marks stay and a later commit writes them again.
    bool Commit();
    // Called after each commit that saved something (never for a frame without writes, nor for a
    // refused one): the browser starts copying its save folder out then.
    void SetCommitListener(std::function<void()> listener) { committed_ = std::move(listener); }
    // Frame time between commits; 0 (the default) commits every frame. While an interval is set, a
    // file store holds its file alone (no other connection can read it until the store closes or
    // the interval is set back to 0) and folds its WAL back itself: a commit then takes no lock.
    void SetCommitInterval(float seconds);
    float CommitInterval() const { return interval_; }
    // Writes not yet committed to the database.
    std::size_t PendingWrites() const { return pending_; }
    // Empty while saving works; while it fails, one line for the player naming the file and why.
    const std::string& saveProblem() const { return problem_; }
    // The database file, empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }

private:
    struct Entry {
        PrefValue value;
        bool marked = false;  // written since the last commit
    };
    // Looked up by hash: the game sets a handful of keys many times a game second.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    class Checkpointer;

    PreferenceStore(sqlite3* db, std::filesystem::path file, EntryMap values, Journal journal);

    EntryMap::iterator Slot(std::string_view key);
    void Mark(EntryMap::value_type& entry);
    bool WriteMarked();
    bool Run(sqlite3_stmt* statement);
    void Rollback();
    void Failed();
    void HoldExclusively(bool hold);
    void KeepJournalSmall();
    void Checkpoint();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    // upserts_[n - 1] writes n keys in one statement: a commit of up to kMostRows keys is that one
    // statement alone, which costs SQLite far less than a transaction with a statement per key.
    static constexpr std::size_t kMostRows = 16;
    sqlite3_stmt* upserts_[kMostRows] = {};
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    EntryMap values_;
    // The marked entries, in the order they were first written; kept allocated across commits.
    std::vector<EntryMap::value_type*> marked_;
    bool clearAll_ = false;    // DeleteAll() since the last commit
    std::size_t pending_ = 0;  // writes since the last commit

    float interval_ = 0;
    float sinceFirstWrite_ = 0;  // frame time since the first write not yet committed
    int retryIn_ = 0;            // due commits to skip before the next try, while failing
    int retryGap_ = 0;
    int walFrames_ = 0;     // pages in the WAL after the last commit
    int checkpointAt_ = 0;  // WAL pages at which the next checkpoint is asked for
    int checkpointPages_ = 0;  // how full the WAL is let grow: more with a commit interval
    std::unique_ptr<Checkpointer> checkpointer_;
    bool wal_ = false;  // the journal is a write-ahead log (a file store's default)
    bool exclusive_ = false;  // the file's locks are held from one commit to the next
    std::function<void()> committed_;
    std::string problem_;     // saveProblem()
    std::string lastError_;   // SQLite's words for the last failed statement
    int lastCode_ = 0;        // and its result code
};

}  // namespace engine

FW_ENUM_NAMES(engine::PrefType, {engine::PrefType::Int, "Int"}, {engine::PrefType::Float, "Float"},
              {engine::PrefType::String, "String"});
