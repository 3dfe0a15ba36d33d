#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Enum.h"

// SQLite stays behind this header: only PreferenceStore.cpp sees its declarations.
struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The stored type of a value; the numbers are the `type` column of the prefs table.
enum class PrefType { Int = 0, Float = 1, String = 2 };
using PrefValue = std::variant<int32_t, float, std::string>;

// Typed integer / float / string values per key, kept in one SQLite table
// prefs(key TEXT PRIMARY KEY, type INTEGER, value) with a WAL journal.
// Reads come from a map loaded once at open. Writes update the map at once and go into the
// frame's transaction, which Commit() ends: a crash loses at most the current frame, and the keys
// written within one frame land together or not at all. Single-threaded, like the frame loop.
class PreferenceStore {
public:
    // The store the game uses; before anything calls Use(), an in-memory store made on first use.
    static PreferenceStore& Current();
    // Makes `store` the current one, committing and closing the previous one first.
    static void Use(std::unique_ptr<PreferenceStore> store);
    // Drops the current store (committing it); the next Current() makes a fresh in-memory one.
    static void ResetCurrent();

    // How a file store journals its frames. Wal suits a disk. Rollback keeps a journal file only
    // while a commit runs, so between frames the folder holds the database alone and a copy of the
    // folder taken then is complete (the browser copies its save folder out to IndexedDB).
    enum class Journal { Wal, Rollback };

    // A store with the same semantics that lives in memory only (tests).
    static std::unique_ptr<PreferenceStore> OpenMemory();
    // <dir>/prefs.sqlite3, creating dir when missing. A damaged or unreadable database is moved aside
    // to prefs.sqlite3.damaged-<YYYYmmdd-HHMMSS> (with its -wal/-shm), reported in the log and in
    // *message, and a fresh empty store is opened in its place. *message is cleared when all is well.
    // nullptr only when no store can be opened at all (then *message says why).
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& dir,
                                                     std::string* message = nullptr, Journal journal = Journal::Wal);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // Commits the open frame, then closes the database.
    ~PreferenceStore();

    // The value under `key`; nullopt when the key is missing or holds another type.
    std::optional<int32_t> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    // The stored type of `key`, nullopt when missing.
    std::optional<PrefType> TypeOf(std::string_view key) const;

    // Stores `v` under `key` (replacing any value of any type) within the frame's transaction.
    // Writing the value a key already holds, with its type, is no write at all.
    void SetInt(std::string_view key, int32_t v);
    // A NaN is refused with an error (SQLite cannot keep it) and the previous value stays.
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    // Removes every key, within the frame's transaction.
    void DeleteAll();
    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, PrefValue>> Entries() const;

    // Ends the frame's transaction; a frame with no write runs no SQL at all. When the database
    // refuses the commit the frame's writes stay pending and are written again at the next Commit.
    void Commit();
    // Called after each commit that saved something (never for a frame without writes): the
    // browser starts copying its save folder out then.
    void SetCommitListener(std::function<void()> listener) { committed_ = std::move(listener); }
    // Writes not yet committed to the database.
    std::size_t PendingWrites() const;
    // The database file, empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }

private:
    PreferenceStore(sqlite3* db, std::filesystem::path file,
                    std::map<std::string, PrefValue, std::less<>> values);

    void Write(std::string_view key, PrefValue value);
    bool BeginFrame();
    bool Run(sqlite3_stmt* statement);
    bool Replay();
    void Failed(std::string_view what);
    void Rollback();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::map<std::string, PrefValue, std::less<>> values_;

    std::size_t pending_ = 0;     // writes since the last successful commit
    bool inTransaction_ = false;  // BEGIN ran this frame
    // After a failed statement the database no longer holds every write, so the map (which does)
    // is written out whole at a later Commit, after 1, 2, 4 ... 64 frames, until that succeeds.
    bool replay_ = false;
    int retryIn_ = 0;
    int retryGap_ = 0;
    bool failing_ = false;  // a failure was reported and nothing has been saved since
    std::string lastError_;  // SQLite's words for the last failed statement
    std::function<void()> committed_;
};

}  // namespace engine

FW_ENUM_NAMES(engine::PrefType, {engine::PrefType::Int, "Int"}, {engine::PrefType::Float, "Float"},
              {engine::PrefType::String, "String"});
