#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/OrderedMap.h"
#include "framework/LocalAssetMgr.h"
#include "framework/NumberText.h"
#include "framework/RefBase.h"

// Turns the text of a tab-separated table into rows of named cells, and those into typed row
// objects kept in a map under each row's key.
//
// Text: line 1 free text, the field line holds the field names, data from the content line on.
// Lines are split at line feeds (and at carriage returns no line feed follows) with empty pieces
// dropped before numbering, so a completely empty line does not count as a line while a line of
// spaces does.
class D2TableMgr {
public:
    // The table of a text asset; an absent asset gives an empty table.
    static TableInfo LoadTable(const TextAsset* asset, int fieldLine, int contentLine);
    static TableInfo LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                     int contentLine);

    // Fills `map` with one T per row (a row that throws while being read is dropped with an error),
    // logs "LoadTable:<name> end !!! cnt:N" and returns true.
    template <class TKey, class T>
    static bool LoadByTable(engine::OrderedMap<TKey, std::shared_ptr<T>>& map, const TableInfo& tableInfo);
    // Builds one T from `row` and stores it under its key; a key already present is replaced.
    template <class TKey, class T>
    static void LoadGenericLineBySelf(engine::OrderedMap<TKey, std::shared_ptr<T>>& map, const TableRow& row,
                                      int32_t line);

    // A class's name without namespaces ("RefFloorLevel"), and the table's log name: that name
    // without its first three letters, lower-cased ("floorlevel").
    static std::string ShortName(const std::type_info& type);
    static std::string FullName(const std::type_info& type);
    static std::string LogName(const std::type_info& type);
    template <class T>
    static std::string LogName() {
        return LogName(typeid(T));
    }

    // Every parse or read error since the world was last reset, each prefixed with its table's
    // name: the start-up check of the tables refuses to start on any of them.
    static const std::vector<std::string>& Errors();
    // Logs an error of the table being read and keeps it in Errors().
    static void ReportError(const std::string& text);

    // A number cell that does not read as one: the format reads it as 0 without a word, so it is
    // only noted here, and the start-up check of the tables names it.
    struct UnreadNumber {
        std::string table;   // log name of the table, "floorlevel"
        std::string row;     // the row's key cell as written
        std::string column;  // field name
        std::string text;    // the cell as written
        bool whole = false;  // an integer column
    };
    static const std::vector<UnreadNumber>& UnreadNumbers();
    static void NoteUnreadNumber(std::string row, std::string_view column, std::string text, bool whole);

private:
    // The log name of the table being parsed or read, for Errors().
    static void SetCurrentTable(std::string name);
    // Registers a world-reset hook that empties `map` when it is a row class's static cache.
    static void WatchCache(void* map, void (*clear)(void*));

    template <class TKey>
    static TKey ParseKey(const std::string& text);
};

template <class TKey>
TKey D2TableMgr::ParseKey(const std::string& text) {
    if constexpr (std::is_same_v<TKey, std::string>) {
        return text;
    } else if constexpr (std::is_enum_v<TKey>) {
        if (auto v = engine::EnumParse<TKey>(text)) return *v;
        throw std::runtime_error(engine::Format("{0}枚举不存在{1}这个值", engine::EnumTypeName<TKey>(), text));
    } else {
        static_assert(std::is_same_v<TKey, int32_t>, "table keys are int32_t, std::string or an enumeration");
        int32_t v = 0;
        if (!NumberText::TryParseInt(text, v)) v = 0;
        return v;
    }
}

template <class TKey, class T>
void D2TableMgr::LoadGenericLineBySelf(engine::OrderedMap<TKey, std::shared_ptr<T>>& map, const TableRow& row,
                                       int32_t line) {
    auto value = std::make_shared<T>();
    const std::string* keyText = row.Find(value->GetFirstKeyName());
    TKey key = ParseKey<TKey>(keyText ? *keyText : std::string());
    struct Forget {
        ~Forget() { RefBase::ClearData(); }
    } forget;
    value->LoadByLine(row, line);
    map.Set(key, std::move(value));
}

template <class TKey, class T>
bool D2TableMgr::LoadByTable(engine::OrderedMap<TKey, std::shared_ptr<T>>& map, const TableInfo& tableInfo) {
    const std::string name = LogName<T>();
    SetCurrentTable(name);
    if constexpr (requires { T::cacheMap; }) {
        if (static_cast<void*>(&map) == static_cast<void*>(&T::cacheMap))
            WatchCache(&map, [](void* m) { static_cast<engine::OrderedMap<TKey, std::shared_ptr<T>>*>(m)->Clear(); });
    }
    int32_t line = 3;
    for (const auto& [firstCell, row] : tableInfo) {
        try {
            LoadGenericLineBySelf(map, row, line);
        } catch (const std::exception& e) {
            ReportError(e.what());
            ReportError(engine::Format("{0}表第{1}行解析错误 字段填写错误或是枚举不存在或是存在空行", name, line));
        }
        ++line;
    }
    engine::Log::Info(engine::Format("LoadTable:<{0}> end !!! cnt:{1}", name, map.size()));
    SetCurrentTable("");
    return true;
}
