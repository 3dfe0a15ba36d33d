#include "engine/store/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ValueMap = std::map<std::string, PrefValue, std::less<>>;

constexpr const char* kFileName = "prefs.sqlite3";
// Another process holding the write lock should cost a frame a moment, not a freeze.
constexpr int kBusyTimeoutMs = 200;
constexpr int kMaxRetryGap = 64;

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Finalises a statement when the open-time checks leave early.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string Quoted(std::string_view text) {
    std::string quoted;  // appended piece by piece: g++ 12 -O3 warns falsely on "'" + std::string(text)
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A locked database belongs to someone else right now: reporting it beats moving it aside.
bool IsInUse(int rc) { return rc == SQLITE_BUSY || rc == SQLITE_LOCKED; }

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void BindValue(sqlite3_stmt* stmt, const PrefValue& value) {
    sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        // Every float is exactly a double, so the REAL reads back to the same bits.
        sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// What opening a database found.
struct Opened {
    sqlite3* db = nullptr;
    ValueMap values;
    bool hasTable = false;
    std::string problem;   // why it could not be used
    bool damaged = false;  // the file itself is bad (as opposed to busy or out of memory)
};

// Reads one row of prefs into `values`; an empty result means the row is sound.
std::string ReadRow(sqlite3_stmt* stmt, ValueMap& values) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return "a row has a key that is not text";
    std::string key = ColumnText(stmt, 0);
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return "key " + Quoted(key) + " has a type that is not a number";
    const sqlite3_int64 type = sqlite3_column_int64(stmt, 1);
    const int valueType = sqlite3_column_type(stmt, 2);
    PrefValue value;
    switch (type) {
        case static_cast<int>(PrefType::Int): {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (valueType != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
                v > std::numeric_limits<int32_t>::max())
                return "key " + Quoted(key) + " is an integer whose value is not a 32-bit integer";
            value = static_cast<int32_t>(v);
            break;
        }
        case static_cast<int>(PrefType::Float): {
            const double v = sqlite3_column_double(stmt, 2);
            if (valueType != SQLITE_FLOAT || (std::isfinite(v) && std::fabs(v) > FLT_MAX))
                return "key " + Quoted(key) + " is a float whose value is not a float";
            value = static_cast<float>(v);
            break;
        }
        case static_cast<int>(PrefType::String):
            if (valueType != SQLITE_TEXT) return "key " + Quoted(key) + " is a string whose value is not text";
            value = ColumnText(stmt, 2);
            break;
        default:
            return "key " + Quoted(key) + " has the unknown type " + std::to_string(type);
    }
    values.insert_or_assign(std::move(key), std::move(value));
    return {};
}

// The checks that decide whether an open database is ours and sound; fills `opened.values`.
void Validate(Opened& opened) {
    sqlite3* db = opened.db;
    auto failed = [&](int rc, std::string what) {
        opened.problem = std::move(what) + ": " + sqlite3_errmsg(db);
        opened.damaged = !IsInUse(rc) && rc != SQLITE_NOMEM;
    };
    auto prepare = [&](Statement& s, const char* sql) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
        if (rc != SQLITE_OK) failed(rc, std::string("reading it failed"));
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
            opened.damaged = true;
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
            opened.damaged = true;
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
            opened.damaged = true;
            return;
        }
    }

    Statement rows;
    if (!prepare(rows, "SELECT key, type, value FROM prefs")) return;
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        std::string bad = ReadRow(rows.stmt, opened.values);
        if (!bad.empty()) {
            opened.problem = std::move(bad);
            opened.damaged = true;
            return;
        }
    }
    if (rc != SQLITE_DONE) return failed(rc, "reading its values failed");
}

// Opens, checks and prepares the database at `file` (empty: in memory).
Opened OpenDatabase(const fs::path& file, PreferenceStore::Journal journal) {
    Opened opened;
    const bool memory = file.empty();
    const std::string name = memory ? std::string(":memory:") : file.string();
    int rc = sqlite3_open_v2(name.c_str(), &opened.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto giveUp = [&](std::string problem, bool damaged) {
        opened.problem = std::move(problem);
        opened.damaged = damaged;
        sqlite3_close_v2(opened.db);
        opened.db = nullptr;
        opened.values.clear();
        return std::move(opened);
    };
    if (rc != SQLITE_OK) {
        const std::string why = opened.db ? sqlite3_errmsg(opened.db) : "out of memory";
        return giveUp("opening it failed: " + why, opened.db != nullptr && !IsInUse(rc));
    }
    // Until the checks pass, closing must not fold the WAL into a file that may be moved aside.
    sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(opened.db, kBusyTimeoutMs);

    Validate(opened);
    if (!opened.problem.empty()) return giveUp(opened.problem, opened.damaged);
    if (sqlite3_db_readonly(opened.db, "main") == 1) return giveUp("it cannot be written", true);

    auto exec = [&](const char* sql) {
        rc = sqlite3_exec(opened.db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) opened.problem = std::string("setting it up failed: ") + sqlite3_errmsg(opened.db);
        return rc == SQLITE_OK;
    };
    const char* journalMode =
        journal == PreferenceStore::Journal::Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    if (!memory && !exec(journalMode)) return giveUp(opened.problem, !IsInUse(rc));
    if (!exec("PRAGMA synchronous=NORMAL")) return giveUp(opened.problem, !IsInUse(rc));
    if (!opened.hasTable && !exec(kCreateTable))
        return giveUp(opened.problem, !IsInUse(rc));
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

void PreferenceStore::ResetCurrent() { CurrentSlot().reset(); }

// ---- opening and closing ----

PreferenceStore::PreferenceStore(sqlite3* db, std::filesystem::path file, ValueMap values)
    : db_(db), file_(std::move(file)), values_(std::move(values)) {
    sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_, nullptr);
    sqlite3_prepare_v3(db_, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr);
    sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenMemory() {
    Opened opened = OpenDatabase({}, Journal::Wal);
    if (!opened.db) {
        Log::Error("The in-memory preference store could not be created: " + opened.problem);
        return nullptr;
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(opened.db, {}, std::move(opened.values)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& dir, std::string* message,
                                                           Journal journal) {
    if (message) message->clear();
    auto fail = [&](const std::string& text) {
        Log::Error(text);
        if (message) *message = text;
        return std::unique_ptr<PreferenceStore>();
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("The preference folder " + dir.string() + " could not be created: " + ec.message());

    const fs::path file = dir / kFileName;
    Opened opened = OpenDatabase(file, journal);
    if (opened.db) return std::unique_ptr<PreferenceStore>(new PreferenceStore(opened.db, file, std::move(opened.values)));
    if (!opened.damaged || !fs::exists(fs::symlink_status(file, ec)))
        return fail("The preference store " + file.string() + " could not be opened (" + opened.problem + ")");

    fs::path aside;
    std::string error;
    if (!MoveAside(file, aside, error))
        return fail("The preference store " + file.string() + " is damaged (" + opened.problem +
                    ") and could not be moved aside to " + aside.string() + " (" + error + "); it was left as it is");
    std::string report = "The preference store " + file.string() + " is damaged (" + opened.problem +
                         "); it was moved aside to " + aside.string() + " and the game starts from defaults";
    Opened fresh = OpenDatabase(file, journal);
    if (!fresh.db) return fail(report + ", but a fresh store could not be created either (" + fresh.problem + ")");
    Log::Error(report);
    if (message) *message = report;
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(fresh.db, file, std::move(fresh.values)));
}

PreferenceStore::~PreferenceStore() {
    retryIn_ = 0;  // a replay that is waiting for its turn gets its last chance now
    Commit();
    if (pending_ > 0)
        Log::Error("The preference store " + file_.string() + " closed with " + std::to_string(pending_) +
                   " writes that could not be saved");
    Rollback();
    for (sqlite3_stmt* s : {upsert_, deleteAll_, begin_, commit_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

// ---- reads ----

namespace {
template <class T>
std::optional<T> Lookup(const ValueMap& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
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
    return static_cast<PrefType>(it->second.index());
}

std::vector<std::pair<std::string, PrefValue>> PreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

std::size_t PreferenceStore::PendingWrites() const { return pending_; }

// ---- writes ----

void PreferenceStore::SetInt(std::string_view key, int32_t v) { Write(key, v); }

void PreferenceStore::SetFloat(std::string_view key, float v) {
    if (std::isnan(v)) {
        Log::Error("Preference " + Quoted(key) + " was not set: NaN is not a value that can be saved");
        return;
    }
    Write(key, v);
}

void PreferenceStore::SetString(std::string_view key, std::string_view v) { Write(key, std::string(v)); }

void PreferenceStore::Write(std::string_view key, PrefValue value) {
    auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        it = values_.emplace_hint(it, std::string(key), std::move(value));
    }
    ++pending_;
    if (replay_ || !BeginFrame()) return;
    BindKey(upsert_, key);
    BindValue(upsert_, it->second);
    if (!Run(upsert_)) Failed("writing " + Quoted(key));
}

void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;  // the database mirrors the map: nothing to delete
    values_.clear();
    ++pending_;
    if (replay_ || !BeginFrame()) return;
    if (!Run(deleteAll_)) Failed("deleting every key");
}

bool PreferenceStore::Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) lastError_ = statement ? sqlite3_errmsg(db_) : "the statement could not be prepared";
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::BeginFrame() {
    if (inTransaction_) return true;
    if (!Run(begin_)) {
        Failed("starting the frame's transaction");
        return false;
    }
    inTransaction_ = true;
    return true;
}

// ---- commits and recovery ----

void PreferenceStore::Commit() {
    if (pending_ == 0) return;
    if (replay_) {
        if (--retryIn_ > 0 || !Replay()) return;
    } else if (inTransaction_) {
        if (!Run(commit_)) return Failed("committing the frame");
        inTransaction_ = false;
    }
    pending_ = 0;
    if (failing_) Log::Info("The preference store " + file_.string() + " is saving again");
    failing_ = false;
    retryGap_ = 0;
    if (committed_) committed_();
}

bool PreferenceStore::Replay() {
    Rollback();
    bool ok = BeginFrame() && Run(deleteAll_);
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) {
        BindKey(upsert_, it->first);
        BindValue(upsert_, it->second);
        ok = Run(upsert_);
    }
    ok = ok && Run(commit_);
    if (!ok) {
        if (inTransaction_) Failed("saving every value again");
        return false;
    }
    inTransaction_ = false;
    replay_ = false;
    return true;
}

void PreferenceStore::Rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

void PreferenceStore::Failed(std::string_view what) {
    if (!failing_)
        Log::Error("The preference store " + (file_.empty() ? std::string("in memory") : file_.string()) +
                   " could not save (" + std::string(what) + ": " + lastError_ +
                   "); the values stay in memory and saving is retried");
    failing_ = true;
    Rollback();
    replay_ = true;
    retryGap_ = retryGap_ == 0 ? 1 : std::min(retryGap_ * 2, kMaxRetryGap);
    retryIn_ = retryGap_;
}

}  // namespace engine
