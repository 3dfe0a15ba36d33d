/*
 * Parses tab-separated text into rows keyed by their first cell and collects the problems met on
 * the way. LoadTable hands an asset's text to LoadTableByText, which splits it into lines, takes
 * the column names from one line and builds rows from the later ones. Errors and unread numbers go
 * into one shared state, labelled with the table named by SetCurrentTable at that moment. A world
 * reset empties this state and clears the caches registered through WatchCache.
 */
#include "framework/D2TableMgr.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "engine/World.h"

namespace {

// watched holds the addresses of caches that already have a clearing callback; hooked tells
// whether the callback that empties this state is registered.
struct TableErrors {
    std::vector<std::string> errors;
    std::vector<D2TableMgr::UnreadNumber> unreadNumbers;
    std::string currentTable;
    std::set<void*> watched;
    bool hooked = false;
};

TableErrors& State() {
    static TableErrors s;
    return s;
}

// Table errors and watched caches belong to one world; tests start each with none.
void HookReset() {
    TableErrors& s = State();
    // Repeated reports register a single callback. The callback sets hooked back to false, so the
    // first report after a reset registers again.
    if (s.hooked) return;
    s.hooked = true;
    engine::AtWorldReset([] {
        TableErrors& st = State();
        st.errors.clear();
        st.unreadNumbers.clear();
        st.currentTable.clear();
        st.watched.clear();
        st.hooked = false;
    });
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The lines of a table text: a line ends at a line feed, or at a carriage return that no line feed
// follows (old Mac files). A carriage return before a line feed stays on its line, where trimming
// removes it. Empty lines are dropped before numbering.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The lines are views into the text, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Runs one step past the end so that a last line without a line break is also added.
    // "a\r\nb\rc" gives "a\r", "b" and "c".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text[i] == '\n' ||
                         (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (!end) continue;
        if (i > start) lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

// With dropEmpty false, empty pieces stay, which keeps the cells aligned with their columns: "7",
// tab, tab, "x" gives "7", "" and "x". The pieces are views into the text.
std::vector<std::string_view> Split(std::string_view text, char at, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(at, start);
        std::string_view piece =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!(dropEmpty && piece.empty())) pieces.push_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}

}  // namespace

TableInfo D2TableMgr::LoadTable(const TextAsset* asset, int fieldLine, int contentLine) {
    // A null asset gives an empty table and reports no error.
    if (!asset) return {};
    return LoadTableByText(asset->name, asset->text, fieldLine, contentLine);
}

TableInfo D2TableMgr::LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                      int contentLine) {
    SetCurrentTable(std::string(tableName));
    TableInfo info;
    std::vector<std::string> fields;
    bool haveFields = false;
    const std::vector<std::string_view> lines = SplitLines(tableText);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string_view text = lines[i];
        // A line of only spaces or tabs is skipped but still uses up a number, unlike the empty
        // ones that SplitLines drops.
        if (Trim(text).empty()) continue;
        if (number == fieldLine) {
            fields.clear();
            for (std::string_view piece : Split(text, '\t', false)) fields.push_back(Trim(piece));
            if (fields.empty()) {
                ReportError(engine::Format("ParseTable fieldCnt <= 0, name:{0}", tableName));
                break;
            }
            haveFields = true;
        } else if (number >= contentLine) {
            // Cells cannot be matched to columns without names, so the field line has to come
            // before the first content line; otherwise parsing stops here.
            if (!haveFields) {
                ReportError(
                    engine::Format("ParseTable fieldCnt null(fieldLine: {0}), name: {1}", fieldLine, tableName));
                break;
            }
            const std::vector<std::string_view> cells = Split(text, '\t', false);
            // A line without a tab is rejected only when the table has two or more columns; in a
            // one-column table it is a normal row.
            if (cells.size() <= 1 && cells.size() < fields.size()) {
                ReportError(engine::Format("这是一个空行,表:{0} , 行:{1}", tableName, number));
                continue;
            }
            TableRow row;
            // Short rows are filled up with empty strings and surplus cells are ignored: three
            // fields with the cells "7" and "x" leave the third field empty.
            for (std::size_t f = 0; f < fields.size(); ++f)
                row.Set(fields[f], f < cells.size() ? Trim(cells[f]) : std::string());
            const std::string key(cells[0]);
            // The first row with a key wins; a later duplicate is reported and left out, and
            // parsing goes on.
            if (!info.TryAdd(key, std::move(row))) {
                ReportError(
                    engine::Format("ParseTable An item with the same key has already been added. Key: {0}, name:{1}, "
                                   "key:{2}, line:{3}",
                                   key, tableName, key, number));
            }
        }
    }
    // The breaks above also end up here, so the name does not stick to reports made after this
    // table.
    SetCurrentTable("");
    return info;
}

std::string D2TableMgr::FullName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::string D2TableMgr::ShortName(const std::type_info& type) {
    std::string name = FullName(type);
    std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Drops the first three letters and lower-cases the rest, so the prefix is assumed, not checked. A
// name of three letters or fewer gives an empty string.
std::string D2TableMgr::LogName(const std::type_info& type) {
    std::string name = ShortName(type);
    name = name.size() > 3 ? name.substr(3) : std::string();
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Refers to the live list, which grows with later reports and is emptied at a world reset.
const std::vector<std::string>& D2TableMgr::Errors() {
    return State().errors;
}

// The log receives the bare text, while the stored copy has the current table's name in front, or
// "table" when none is set.
void D2TableMgr::ReportError(const std::string& text) {
    HookReset();
    engine::Log::Error(text);
    TableErrors& s = State();
    s.errors.push_back((s.currentTable.empty() ? std::string("table") : s.currentTable) + ": " + text);
}

const std::vector<D2TableMgr::UnreadNumber>& D2TableMgr::UnreadNumbers() {
    return State().unreadNumbers;
}

// Kept for UnreadNumbers without being logged or added to Errors.
void D2TableMgr::NoteUnreadNumber(std::string row, std::string_view column, std::string text, bool whole) {
    HookReset();
    TableErrors& s = State();
    s.unreadNumbers.push_back({s.currentTable.empty() ? std::string("table") : s.currentTable, std::move(row),
                               std::string(column), std::move(text), whole});
}

void D2TableMgr::SetCurrentTable(std::string name) {
    State().currentTable = std::move(name);
}

// The map's address is handed to clear at the world reset, so the map must still exist then.
void D2TableMgr::WatchCache(void* map, void (*clear)(void*)) {
    HookReset();
    TableErrors& s = State();
    // An address already watched stops here, so its clear is not registered twice. The reset
    // empties the set, after which the same map can be watched again.
    if (!s.watched.insert(map).second) return;
    engine::AtWorldReset([map, clear] { clear(map); });
}
