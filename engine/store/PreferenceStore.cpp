#include "engine/store/PreferenceStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/store/GatheringVfs.h"
#include "engine/store/SqliteMemory.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, PrefValue>>;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kAsideSuffix = ".damaged";
// Another process holding the write lock should cost a frame a moment, not a freeze.
constexpr int kBusyTimeoutMs = 200;
constexpr int kMaxRetryGap = 64;
// The WAL is folded back into the database, on a thread of its own, once it holds this many pages
// (a frame's commit adds one or two), and its file is cut back to about that size whenever it
// starts over: a small disk is enough, and that space stays the journal's, reused from its start.
constexpr int kCheckpointPages = 32;
constexpr int kJournalLimitBytes = (kCheckpointPages + 16) * (4096 + 24);
// With a commit interval (headless runs, a commit per game second, thousands of game seconds a
// wall second) the store holds its file alone and folds the WAL back itself at this many pages
// instead (8 MB of 4 KB pages, 2 MB of a new save's 1 KB ones; the size limits allow for 4 KB): at
// 32, a fast-forwarded hour would sync the disk some 225 times, which costs more than the whole
// simulation, and even at 512 its syncs cost a sixth of it. The file keeps that size when the WAL
// starts over: writing over pages the system already holds costs less than growing the file page
// by page again. A full disk still folds it back at once.
constexpr int kIntervalCheckpointPages = 2048;
constexpr int kIntervalJournalLimitBytes = (kIntervalCheckpointPages + 16) * (4096 + 24);
// Should the thread fall behind (a run faster than the disk's syncs), the game folds it back itself
// at this size, or as soon as the disk has no room for it to grow.
constexpr int kForcedCheckpointPages = 1000;
// A new save on a disk gets pages of 1 KB instead of SQLite's 4 KB: the game's few dozen keys fit in
// one, and a commit, which writes each page it changes whole to the WAL (and so each checkpoint),
// writes a quarter of the bytes: a headless run's commit costs about a third less (bench_prefs).
constexpr const char* kNewSavePageSize = "PRAGMA page_size=1024";
// Values quoted in messages are cut after this many characters.
constexpr std::size_t kQuoteChars = 200;

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value)";
// An upsert of `rows` keys: parameters 3k+1, 3k+2, 3k+3 are the key, type and value of row k.
std::string UpsertOf(int rows) {
    std::string sql = "INSERT INTO prefs(key, type, value) VALUES(?, ?, ?)";
    for (int i = 1; i < rows; ++i) sql += ", (?, ?, ?)";
    return sql + " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
}

// Finalises a statement when the open-time checks leave early.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string Quoted(std::string_view text) { return engine::QuoteForMessage(text, kQuoteChars); }

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Only SQLite's own verdict makes a file damaged; every other refusal (permissions, a read-only
// disk, a lock, memory) says nothing about what is in it.
bool IsDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

// Binds row `row` of an upsert (UpsertOf).
void BindRow(sqlite3_stmt* stmt, int row, std::string_view key, const PrefValue& value) {
    const int at = 3 * row;
    sqlite3_bind_text64(stmt, at + 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(stmt, at + 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(stmt, at + 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        // Every float is exactly a double, so the REAL reads back to the same bits.
        sqlite3_bind_double(stmt, at + 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text64(stmt, at + 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
}

// What opening a database found.
enum class Fault {
    None,
    Damaged,   // SQLite finds the file damaged: it is moved aside
    Unusable,  // it cannot be read or written right now: left alone, the game does not start
    Foreign,   // a sound database that is not a save of this game: left alone likewise
};

// A row whose value does not match its type: its value is kept under "<key>.damaged".
struct BadRow {
    sqlite3_int64 rowid;
    std::string key, text;
};

struct Opened {
    sqlite3* db = nullptr;
    Rows rows;
    bool hasTable = false;
    std::string problem;  // why it could not be used
    Fault fault = Fault::None;
    std::vector<BadRow> bad;
    std::vector<std::string> notes;  // what was found and mended, one message each
};

// How a stored value reads in a message.
std::string Describe(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: return "the integer " + std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: return "the float " + ColumnText(stmt, column);
        case SQLITE_TEXT: return "the text " + Quoted(ColumnText(stmt, column));
        case SQLITE_BLOB: return "the bytes " + Quoted(ColumnText(stmt, column));
        default: return "NULL";
    }
}

// Reads one row of `SELECT rowid, key, type, value FROM prefs`: a sound one into rows, a damaged
// one into bad (with a note). A row whose key is not text cannot be any key the game reads: it is
// left in the file and noted.
void ReadRow(sqlite3_stmt* stmt, const fs::path& file, Opened& opened) {
    const sqlite3_int64 rowid = sqlite3_column_int64(stmt, 0);
    const std::string where = "The save " + file.string() + ": ";
    if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
        opened.notes.push_back(where + "row " + std::to_string(rowid) + " has a key that is not text (" +
                               Describe(stmt, 1) + "); it is left in the file and not read");
        return;
    }
    std::string key = ColumnText(stmt, 1);
    const int valueType = sqlite3_column_type(stmt, 3);
    std::string wrong;  // what is wrong with the row, empty when it is sound
    PrefValue value;
    if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER) {
        wrong = "has a type code that is not a number (" + Describe(stmt, 2) + ")";
    } else {
        const sqlite3_int64 type = sqlite3_column_int64(stmt, 2);
        switch (type) {
            case static_cast<int>(PrefType::Int): {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 3);
                if (valueType != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
                    v > std::numeric_limits<int32_t>::max())
                    wrong = "holds " + Describe(stmt, 3) + " where a 32-bit integer belongs";
                else
                    value = static_cast<int32_t>(v);
                break;
            }
            case static_cast<int>(PrefType::Float): {
                const double v = sqlite3_column_double(stmt, 3);
                if (valueType != SQLITE_FLOAT || (std::isfinite(v) && std::fabs(v) > FLT_MAX))
                    wrong = "holds " + Describe(stmt, 3) + " where a float belongs";
                else
                    value = static_cast<float>(v);
                break;
            }
            case static_cast<int>(PrefType::String):
                if (valueType != SQLITE_TEXT) wrong = "holds " + Describe(stmt, 3) + " where text belongs";
                else value = ColumnText(stmt, 3);
                break;
            default:
                wrong = "has the unknown type code " + std::to_string(type) + " (its value is " + Describe(stmt, 3) + ")";
        }
    }
    if (wrong.empty()) {
        opened.rows.emplace_back(std::move(key), std::move(value));
        return;
    }
    const std::string aside = key + kAsideSuffix;
    opened.notes.push_back(where + "the key " + Quoted(key) + " " + wrong + "; the value is kept under " +
                           Quoted(aside) + " and the game reads the key as missing");
    opened.bad.push_back({rowid, std::move(key), ColumnText(stmt, 3)});
}

// The checks that decide whether an open database is ours and sound; fills the rows.
void Validate(Opened& opened, const fs::path& file) {
    sqlite3* db = opened.db;
    auto failed = [&](int rc, const char* what) {
        opened.problem = std::string(what) + ": " + sqlite3_errmsg(db);
        opened.fault = IsDamage(rc) ? Fault::Damaged : Fault::Unusable;
    };
    auto prepare = [&](Statement& s, const char* sql) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
        if (rc != SQLITE_OK) failed(rc, "reading it failed");
        return rc == SQLITE_OK;
    };

    {
        Statement check;
        if (!prepare(check, "PRAGMA integrity_check(8)")) return;
        std::string report;
        int rc;
        while ((rc = sqlite3_step(check.stmt)) == SQLITE_ROW) {
            std::string line = ColumnText(check.stmt, 0);
            if (line == "ok") continue;
            report += (report.empty() ? "" : "; ") + line;
        }
        if (rc != SQLITE_DONE) return failed(rc, "reading it failed");
        if (!report.empty()) {
            opened.problem = "integrity check: " + report;
            opened.fault = Fault::Damaged;
            return;
        }
    }

    std::string others;
    {
        Statement schema;
        if (!prepare(schema, "SELECT type, name FROM sqlite_master")) return;
        int rc;
        while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
            const std::string type = ColumnText(schema.stmt, 0), name = ColumnText(schema.stmt, 1);
            if (type == "table" && name == "prefs") opened.hasTable = true;
            else if (name != "sqlite_autoindex_prefs_1") others += (others.empty() ? "" : ", ") + type + " " + Quoted(name);
        }
        if (rc != SQLITE_DONE) return failed(rc, "reading its schema failed");
    }
    if (!opened.hasTable) {
        if (!others.empty()) {
            opened.problem = "it has no prefs table but holds " + others;
            opened.fault = Fault::Foreign;
        }
        return;  // a new, empty database: the table is made after the checks
    }

    {
        struct Column { const char* name; const char* type; int pk; };
        constexpr Column expected[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
        Statement info;
        if (!prepare(info, "PRAGMA table_info(prefs)")) return;
        std::string shape;
        bool matches = true;
        std::size_t n = 0;
        int rc;
        while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
            const std::string name = ColumnText(info.stmt, 1), type = ColumnText(info.stmt, 2);
            const int pk = sqlite3_column_int(info.stmt, 5);
            shape += (shape.empty() ? "" : ", ") + name + (type.empty() ? "" : " " + type) + (pk ? " PRIMARY KEY" : "");
            matches = matches && n < std::size(expected) && name == expected[n].name &&
                      EqualsIgnoreCase(type, expected[n].type) && pk == expected[n].pk;
            ++n;
        }
        if (rc != SQLITE_DONE) return failed(rc, "reading its schema failed");
        if (!matches || n != std::size(expected)) {
            opened.problem = "its prefs table has the wrong shape (" + shape + ")";
            opened.fault = Fault::Foreign;
            return;
        }
    }

    Statement rows;
    if (!prepare(rows, "SELECT rowid, key, type, value FROM prefs")) return;
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) ReadRow(rows.stmt, file, opened);
    if (rc != SQLITE_DONE) return failed(rc, "reading its values failed");
}

// Keeps each bad row's value under "<key>.damaged" and removes the row, in one transaction, so the
// next start finds a sound save. Values that could not be written so are left in `opened.bad`.
void SetAside(Opened& opened) {
    if (opened.bad.empty()) return;
    sqlite3* db = opened.db;
    Statement upsert, remove;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, UpsertOf(1).c_str(), -1, &upsert.stmt, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE rowid = ?1", -1, &remove.stmt, nullptr) == SQLITE_OK;
    for (const BadRow& row : opened.bad) {
        if (!ok) break;
        // Both are bound without a copy, so they must live until the step.
        const std::string aside = row.key + kAsideSuffix;
        const PrefValue value(row.text);
        BindRow(upsert.stmt, 0, aside, value);
        ok = sqlite3_step(upsert.stmt) == SQLITE_DONE;
        sqlite3_reset(upsert.stmt);
        sqlite3_bind_int64(remove.stmt, 1, row.rowid);
        ok = ok && sqlite3_step(remove.stmt) == SQLITE_DONE;
        sqlite3_reset(remove.stmt);
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        for (BadRow& row : opened.bad) opened.rows.emplace_back(row.key + kAsideSuffix, std::move(row.text));
        opened.bad.clear();
        return;
    }
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Why `file` (or the folder it is in) cannot be written, from the file system's point of view;
// empty when nothing there forbids it.
std::string WhyNotWritable(const fs::path& file) {
    auto denied = [](const fs::path& p) { return access(p.c_str(), W_OK) != 0 && errno != ENOENT; };
    auto reason = [] { return std::generic_category().message(errno); };
    if (denied(file)) return "the file cannot be written: " + reason();
    for (const char* companion : {"-wal", "-shm"}) {
        const fs::path c = file.string() + companion;
        if (denied(c)) return c.filename().string() + " beside it cannot be written: " + reason();
    }
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (denied(dir)) return "its folder cannot be written: " + reason();
    return {};
}

// Opens, checks and prepares the database at `file` (empty: in memory).
Opened OpenDatabase(const fs::path& file, PreferenceStore::Journal journal) {
    static const bool recycled = RecycleSqliteMemory();
    static bool told = false;
    if (!recycled && !told) {
        told = true;
        Log::Warning("SQLite was started before the preference store: its memory is not recycled");
    }
    Opened opened;
    const bool memory = file.empty();
    const std::string name = memory ? std::string(":memory:") : file.string();
    // A write-ahead log gets its frames written a commit at a time (see GatheringVfs()).
    const char* vfs = !memory && journal == PreferenceStore::Journal::Wal ? GatheringVfs() : nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &opened.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
    auto giveUp = [&](std::string problem, Fault fault) {
        opened.problem = std::move(problem);
        opened.fault = fault;
        sqlite3_close_v2(opened.db);
        opened.db = nullptr;
        opened.rows.clear();
        opened.bad.clear();
        return std::move(opened);
    };
    if (rc != SQLITE_OK) {
        const std::string why = opened.db ? sqlite3_errmsg(opened.db) : "out of memory";
        return giveUp("opening it failed: " + why, IsDamage(rc) ? Fault::Damaged : Fault::Unusable);
    }
    // Until the checks pass, closing must not fold the WAL into a file that may be moved aside.
    sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(opened.db, kBusyTimeoutMs);

    Validate(opened, file);
    if (opened.fault != Fault::None) return giveUp(opened.problem, opened.fault);
    if (sqlite3_db_readonly(opened.db, "main") == 1) return giveUp("SQLite opened it read-only", Fault::Unusable);

    auto exec = [&](const char* sql) {
        rc = sqlite3_exec(opened.db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) opened.problem = std::string("setting it up failed: ") + sqlite3_errmsg(opened.db);
        return rc == SQLITE_OK;
    };
    // The journal mode SQLite reports after the switch (it keeps the old one when it cannot);
    // empty with opened.problem set when the statement failed.
    auto switchJournal = [&](const char* sql) -> std::string {
        Statement mode;
        rc = sqlite3_prepare_v2(opened.db, sql, -1, &mode.stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) {
            opened.problem = std::string("setting it up failed: ") + sqlite3_errmsg(opened.db);
            return {};
        }
        return ColumnText(mode.stmt, 0);
    };
    if (!memory && journal == PreferenceStore::Journal::Rollback) {
        const std::string mode = switchJournal("PRAGMA journal_mode=DELETE");
        if (mode.empty()) return giveUp(opened.problem, Fault::Unusable);
        if (!EqualsIgnoreCase(mode, "delete"))
            return giveUp("its journal cannot be switched to a rollback journal", Fault::Unusable);
    } else if (!memory) {
        // Set before the journal mode, which writes the new file's first page; a save that has
        // pages keeps its size.
        if (!opened.hasTable && !exec(kNewSavePageSize)) return giveUp(opened.problem, Fault::Unusable);
        const std::string mode = switchJournal("PRAGMA journal_mode=WAL");
        if (mode.empty()) return giveUp(opened.problem, Fault::Unusable);
        if (!EqualsIgnoreCase(mode, "wal"))
            return giveUp("its journal cannot be switched to write-ahead logging", Fault::Unusable);
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kJournalLimitBytes);
        if (!exec(limit.c_str())) return giveUp(opened.problem, Fault::Unusable);
    }
    // Statement journals stay in memory: the disk is for the save.
    if (!exec("PRAGMA synchronous=NORMAL") || !exec("PRAGMA temp_store=MEMORY"))
        return giveUp(opened.problem, Fault::Unusable);
    if (!opened.hasTable && !exec(kCreateTable)) return giveUp(opened.problem, Fault::Unusable);
    SetAside(opened);
    sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return opened;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// Renames `file` and its companion files to the first free prefs.sqlite3.damaged-<stamp>[-n].
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    const std::string stem = file.string() + ".damaged-" + UtcStamp();
    for (int n = 1;; ++n) {
        aside = n == 1 ? stem : stem + "-" + std::to_string(n);
        std::error_code ec;
        bool taken = fs::exists(fs::symlink_status(aside, ec));
        for (const char* c : kCompanions) taken = taken || fs::exists(fs::symlink_status(aside.string() + c, ec));
        if (!taken) break;
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* c : kCompanions) {
        const fs::path from = file.string() + c;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside.string() + c, ec);
        // A companion left behind would be read as part of the fresh database: remove it instead.
        if (ec) fs::remove(from, ec);
    }
    return true;
}

std::unique_ptr<PreferenceStore>& CurrentSlot() {
    static std::unique_ptr<PreferenceStore> current;
    return current;
}

}  // namespace

// ---- folding the WAL back ----

// Checkpoints on a thread and a connection of their own: a checkpoint syncs the disk twice, which
// can take longer than a frame, and the frame should not wait for it. A passive checkpoint never
// blocks the game's commits; the game's next commit starts the WAL over once one has completed.
class PreferenceStore::Checkpointer {
public:
    explicit Checkpointer(const fs::path& file) {
        // A connection checkpoints only once it has read the database and so found its WAL.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return;
        }
        thread_ = std::thread([this] { Loop(); });
    }
    ~Checkpointer() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                stop_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        sqlite3_close_v2(db_);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool running() const { return thread_.joinable(); }
    void Request() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            wanted_ = true;
        }
        wake_.notify_one();
    }
    // Until no checkpoint is asked for or running.
    void WaitIdle() {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return !wanted_ && !busy_; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return wanted_ || stop_; });
            if (stop_) return;
            wanted_ = false;
            busy_ = true;
            hold.unlock();
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            hold.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    bool wanted_ = false, busy_ = false, stop_ = false;
    std::thread thread_;
};

// ---- the current store ----

PreferenceStore& PreferenceStore::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = OpenMemory();
    if (!slot) throw std::runtime_error("the in-memory preference store could not be created");
    return *slot;
}

void PreferenceStore::Use(std::unique_ptr<PreferenceStore> store) {
    auto& slot = CurrentSlot();
    if (slot) slot->Commit();
    slot = std::move(store);
}

std::size_t PreferenceStore::ResetCurrent() {
    auto& slot = CurrentSlot();
    if (!slot) return 0;
    slot->Commit();
    const std::size_t unsaved = slot->PendingWrites();
    slot.reset();
    return unsaved;
}

// ---- opening and closing ----

PreferenceStore::PreferenceStore(sqlite3* db, std::filesystem::path file, EntryMap values, Journal journal)
    : db_(db), file_(std::move(file)), values_(std::move(values)), wal_(!file_.empty() && journal == Journal::Wal) {
    for (std::size_t rows = 1; rows <= kMostRows; ++rows)
        sqlite3_prepare_v3(db_, UpsertOf(static_cast<int>(rows)).c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &upserts_[rows - 1], nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_, nullptr);
    sqlite3_prepare_v3(db_, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr);
    sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr);
    sqlite3_prepare_v3(db_, "ROLLBACK", -1, SQLITE_PREPARE_PERSISTENT, &rollback_, nullptr);
    // The store folds the WAL back itself (this replaces SQLite's automatic checkpoints).
    checkpointPages_ = kCheckpointPages;
    if (wal_) {
        sqlite3_wal_hook(db_, &PreferenceStore::OnWalCommit, this);
        checkpointAt_ = checkpointPages_;
        checkpointer_ = std::make_unique<Checkpointer>(file_);
    }
    marked_.reserve(64);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenMemory() {
    Opened opened = OpenDatabase({}, Journal::Rollback);
    if (!opened.db) {
        Log::Error("The in-memory preference store could not be created: " + opened.problem);
        return nullptr;
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(opened.db, {}, {}, Journal::Rollback));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& dir, std::string* message,
                                                           Journal journal) {
    if (message) message->clear();
    // A refusal is the caller's to report (the game stops with it); only an unasked one is logged.
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        else Log::Error(text);
        return std::unique_ptr<PreferenceStore>();
    };
    auto make = [&](Opened& opened, std::string report) {
        EntryMap values;
        for (auto& [key, value] : opened.rows) values.insert_or_assign(std::move(key), Entry{std::move(value)});
        std::unique_ptr<PreferenceStore> store(new PreferenceStore(opened.db, dir / kFileName, std::move(values), journal));
        // A bad row that could not be set aside in the file yet is at least kept for the next commit.
        for (BadRow& row : opened.bad) store->SetString(row.key + kAsideSuffix, row.text);
        for (const std::string& note : opened.notes) {
            Log::Error(note);
            report += (report.empty() ? "" : "\n") + note;
        }
        if (message) *message = std::move(report);
        return store;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("The save folder " + dir.string() + " could not be created: " + ec.message());

    const fs::path file = dir / kFileName;
    const std::string save = "The save " + file.string();
    auto unwritable = [&](const std::string& why) {
        return fail(save + " cannot be written (" + why +
                    "); the game does not start, so that no progress is lost, and nothing was changed");
    };
    // Asked before SQLite opens it: reading a save it cannot write leaves files of its own beside it.
    if (const std::string why = WhyNotWritable(file); !why.empty()) return unwritable(why);
    Opened opened = OpenDatabase(file, journal);
    if (opened.db) return make(opened, {});
    switch (opened.fault) {
        case Fault::Foreign:
            return fail(save + " is not a save of this game (" + opened.problem +
                        "); the game does not start and the file was left as it is");
        case Fault::Damaged:
            if (fs::exists(fs::symlink_status(file, ec))) break;
            [[fallthrough]];
        default:
            if (const std::string why = WhyNotWritable(file); !why.empty()) return unwritable(why + "; " + opened.problem);
            if (opened.problem.ends_with("read-only")) return unwritable(opened.problem);
            return fail(save + " could not be opened (" + opened.problem +
                        "); the game does not start and nothing was changed");
    }

    fs::path aside;
    std::string error;
    if (!MoveAside(file, aside, error))
        return fail(save + " is damaged (" + opened.problem + ") and could not be moved aside to " + aside.string() +
                    " (" + error + "); it was left as it is");
    std::string report = save + " is damaged (" + opened.problem + "); it was moved aside to " + aside.string() +
                         " and the game starts from defaults";
    Opened fresh = OpenDatabase(file, journal);
    if (!fresh.db) return fail(report + ", but a fresh save could not be created (" + fresh.problem + ")");
    Log::Error(report);
    return make(fresh, std::move(report));
}

PreferenceStore::~PreferenceStore() {
    Commit();
    if (pending_ > 0)
        Log::Error("The save " + file_.string() + " was closed with " + std::to_string(pending_) +
                   " writes that could not be saved (" + lastError_ + ")");
    Rollback();
    checkpointer_.reset();  // closing the last connection folds the WAL back and removes it
    for (sqlite3_stmt* s : upserts_) sqlite3_finalize(s);
    for (sqlite3_stmt* s : {deleteAll_, begin_, commit_, rollback_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

// ---- reads ----

namespace {
template <class T, class Map>
std::optional<T> Lookup(const Map& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second.value)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<int32_t> PreferenceStore::GetInt(std::string_view key) const { return Lookup<int32_t>(values_, key); }
std::optional<float> PreferenceStore::GetFloat(std::string_view key) const { return Lookup<float>(values_, key); }
std::optional<std::string> PreferenceStore::GetString(std::string_view key) const {
    return Lookup<std::string>(values_, key);
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefType> PreferenceStore::TypeOf(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<PrefType>(it->second.value.index());
}

std::vector<std::pair<std::string, PrefValue>> PreferenceStore::Entries() const {
    std::vector<std::pair<std::string, PrefValue>> entries;
    entries.reserve(values_.size());
    for (const auto& [key, entry] : values_) entries.emplace_back(key, entry.value);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// ---- writes: the map changes, the key is marked ----

PreferenceStore::EntryMap::iterator PreferenceStore::Slot(std::string_view key) {
    return values_.try_emplace(std::string(key)).first;
}

void PreferenceStore::Mark(EntryMap::value_type& entry) {
    if (!entry.second.marked) {
        entry.second.marked = true;
        marked_.push_back(&entry);
    }
    ++pending_;
}

void PreferenceStore::SetInt(std::string_view key, int32_t v) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* old = std::get_if<int32_t>(&it->second.value); old && *old == v) return;
    } else {
        it = Slot(key);
    }
    it->second.value = v;
    Mark(*it);
}

void PreferenceStore::SetFloat(std::string_view key, float v) {
    if (std::isnan(v)) {
        Log::Error("Preference " + Quoted(key) + " was not set: NaN is not a value that can be saved");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        const auto* old = std::get_if<float>(&it->second.value);
        if (old && std::bit_cast<uint32_t>(*old) == std::bit_cast<uint32_t>(v)) return;
    } else {
        it = Slot(key);
    }
    it->second.value = v;
    Mark(*it);
}

void PreferenceStore::SetString(std::string_view key, std::string_view v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = Slot(key);
        it->second.value.emplace<std::string>(v);
    } else if (auto* s = std::get_if<std::string>(&it->second.value)) {
        if (*s == v) return;
        s->assign(v);  // keeps the buffer: a coin text that changes every frame allocates nothing
    } else {
        it->second.value.emplace<std::string>(v);
    }
    Mark(*it);
}

void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;  // nothing is saved that is not in the map
    values_.clear();
    marked_.clear();
    clearAll_ = true;
    ++pending_;
}

// ---- commits ----

void PreferenceStore::SetCommitInterval(float seconds) {
    interval_ = seconds > 0 ? seconds : 0;
    checkpointPages_ = interval_ > 0 ? kIntervalCheckpointPages : kCheckpointPages;
    checkpointAt_ = std::max(walFrames_, checkpointPages_);
    if (wal_) HoldExclusively(interval_ > 0);
}

void PreferenceStore::HoldExclusively(bool hold) {
    if (hold == exclusive_) return;
    Commit();
    if (hold) {
        // The thread's connection could not read the file any more: the rare fold-backs are the game's.
        if (checkpointer_) checkpointer_->WaitIdle();
        checkpointer_.reset();
    }
    sqlite3_exec(db_, hold ? "PRAGMA locking_mode=EXCLUSIVE" : "PRAGMA locking_mode=NORMAL", nullptr, nullptr, nullptr);
    const std::string limit =
        "PRAGMA journal_size_limit=" + std::to_string(hold ? kIntervalJournalLimitBytes : kJournalLimitBytes);
    sqlite3_exec(db_, limit.c_str(), nullptr, nullptr, nullptr);
    // The mode takes (or gives back) its locks at the next write: an empty one does it now. Should
    // another process be in the way, the next commit takes them.
    sqlite3_exec(db_, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr);
    Rollback();
    exclusive_ = hold;
    if (!hold) checkpointer_ = std::make_unique<Checkpointer>(file_);
}

void PreferenceStore::EndFrame(float seconds) {
    if (pending_ == 0) {
        sinceFirstWrite_ = 0;
        return;
    }
    sinceFirstWrite_ += seconds;
    // A little slack, so 60 steps of 1/60 s make a second.
    if (interval_ > 0 && sinceFirstWrite_ < interval_ * 0.999f) return;
    if (retryIn_ > 0 && --retryIn_ > 0) return;
    Commit();
}

bool PreferenceStore::Commit() {
    sinceFirstWrite_ = 0;
    if (pending_ == 0) return true;
    bool ok = WriteMarked();
    // A WAL the disk has no room to grow can be reused from its start once it is folded back.
    if (!ok && (lastCode_ & 0xFF) == SQLITE_FULL && wal_) {
        Checkpoint();
        ok = WriteMarked();
    }
    if (!ok) {
        Failed();
        return false;
    }
    for (EntryMap::value_type* entry : marked_) entry->second.marked = false;
    marked_.clear();
    clearAll_ = false;
    pending_ = 0;
    retryIn_ = retryGap_ = 0;
    if (!problem_.empty()) {
        problem_.clear();
        Log::Info("The save " + file_.string() + " is saving again");
    }
    KeepJournalSmall();
    if (committed_) committed_();
    return true;
}

bool PreferenceStore::WriteMarked() {
    // One statement is a transaction of its own, landing whole or not at all.
    const bool oneStatement = !clearAll_ && marked_.size() <= kMostRows;
    if (!oneStatement && !Run(begin_)) return false;
    bool ok = !clearAll_ || Run(deleteAll_);
    for (std::size_t i = 0; ok && i < marked_.size();) {
        const std::size_t rows = std::min(kMostRows, marked_.size() - i);
        sqlite3_stmt* upsert = upserts_[rows - 1];
        for (std::size_t row = 0; row < rows; ++row, ++i)
            BindRow(upsert, static_cast<int>(row), marked_[i]->first, marked_[i]->second.value);
        ok = Run(upsert);
    }
    ok = ok && (oneStatement || Run(commit_));
    if (!ok) Rollback();
    return ok;
}

bool PreferenceStore::Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        lastCode_ = statement ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
        lastError_ = statement ? sqlite3_errmsg(db_) : "the statement could not be prepared";
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

void PreferenceStore::Rollback() {
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
}

void PreferenceStore::Failed() {
    retryGap_ = retryGap_ == 0 ? 1 : std::min(retryGap_ * 2, kMaxRetryGap);
    retryIn_ = retryGap_;
    if (problem_.empty()) {
        problem_ = "The game cannot save to " + (file_.empty() ? std::string("memory") : file_.string()) + " (" +
                   lastError_ + "); progress is kept while the game runs and saving is retried";
        Log::Error(problem_);
    }
}

void PreferenceStore::KeepJournalSmall() {
    if (!wal_ || walFrames_ < checkpointAt_) return;
    // Asked again a little later should this one not let the WAL start over (a reader in the way).
    checkpointAt_ = walFrames_ + checkpointPages_ / 4;
    if (checkpointer_ && checkpointer_->running() && walFrames_ < kForcedCheckpointPages) checkpointer_->Request();
    else Checkpoint();
}

void PreferenceStore::Checkpoint() {
    if (!wal_) return;
    if (checkpointer_) checkpointer_->WaitIdle();
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int PreferenceStore::OnWalCommit(void* self, sqlite3*, const char*, int frames) {
    auto* store = static_cast<PreferenceStore*>(self);
    if (frames < store->walFrames_) store->checkpointAt_ = store->checkpointPages_;  // the WAL started over
    store->walFrames_ = frames;
    return SQLITE_OK;
}

}  // namespace engine
