#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Enum.h"
#include "engine/Format.h"
#include "engine/OrderedMap.h"

// One data row of a table: field name to cell text (trimmed), in field order.
using TableRow = engine::OrderedMap<std::string, std::string>;
// A parsed table: a row's first cell, exactly as written, to the row, in text order.
using TableInfo = engine::OrderedMap<std::string, TableRow>;

// The base of every table row class. A row class names its key column, reads its fields from the
// named cells in LoadByLine and keeps only the typed fields afterwards.
class RefBase {
public:
    virtual ~RefBase() = default;

    // The field name of the key column.
    virtual std::string GetFirstKeyName() const { return "refbase"; }
    // Stores the row being read and its line; row classes call this first, then read their fields.
    virtual void LoadByLine(const TableRow& row, int32_t line);
    // Forgets the row being read.
    static void ClearData();

    // The line number given with the row (its position in the table plus 2).
    int32_t line = 0;
    // The row currently being read; shared by all row classes, valid only while one row is read.
    static TableRow lineValue;

    // The error of a missing column: 表"{0}"：第{1}行第{2}列数据填写错误: {3}.
    static std::string CellError(std::string_view className, int32_t line, std::string_view key, std::string_view cell);

protected:
    // Typed cell readers. A missing column logs the cell error and gives 0, false or "";
    // an empty or unreadable cell gives the same without a message (a number cell that does not
    // read is noted for the start-up check of the tables, D2TableMgr::UnreadNumbers).
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    // The enumeration value named by the cell, ignoring case. A missing column logs the cell error
    // and throws, which drops the row; an empty cell gives the zero value; an unknown name logs
    // the enumeration error and gives the zero value.
    template <class E>
    E GetEnum(std::string_view key) const;

    // The row class's name, for messages.
    std::string ClassName() const;

private:
    void NoteUnreadNumber(std::string_view key, const std::string& cell, bool whole) const;
    // The cell of `key`, or nullptr after logging the cell error.
    const std::string* Cell(std::string_view key) const;
};

// Reports a table error: logs it and keeps it for the start-up check of the tables.
void ReportTableError(const std::string& text);

template <class E>
E RefBase::GetEnum(std::string_view key) const {
    const std::string* cell = Cell(key);
    if (!cell) throw std::runtime_error(ClassName() + " has no column " + std::string(key));
    if (cell->empty()) return static_cast<E>(0);
    if (auto v = engine::EnumParse<E>(*cell)) return *v;
    ReportTableError(engine::Format("字段名{0}:填写错误 {1}枚举不存在{2}这个值, 将返回一个默认值", key,
                                    engine::EnumTypeName<E>(), *cell));
    return static_cast<E>(0);
}
