/*
 * Turns the text cells of one table row into typed values for the row classes. LoadByLine puts the
 * row in the shared lineValue, the getters look up their column there through Cell, and ClearData
 * empties it, so reads belong between those two calls.
 */
#include "framework/RefBase.h"

#include <typeinfo>

#include "framework/D2TableMgr.h"
#include "framework/NumberText.h"

TableRow RefBase::lineValue;

void RefBase::LoadByLine(const TableRow& row, int32_t lineNumber) {
    // The cells are shared while the line number stays with the object: loading a second object
    // replaces the cells the first was reading.
    lineValue = row;
    line = lineNumber;
}

void RefBase::ClearData() {
    lineValue.Clear();
}

std::string RefBase::CellError(std::string_view className, int32_t lineNumber, std::string_view key,
                               std::string_view cell) {
    return engine::Format("表\"{0}\"：第{1}行第{2}列数据填写错误: {3}", className, lineNumber, key, cell);
}

std::string RefBase::ClassName() const {
    // On a polymorphic object typeid gives the derived row class, so messages name the actual
    // table class.
    return D2TableMgr::FullName(typeid(*this));
}

const std::string* RefBase::Cell(std::string_view key) const {
    const std::string* cell = lineValue.Find(std::string(key));
    if (!cell) ReportTableError(CellError(ClassName(), line, key, ""));
    return cell;
}

int32_t RefBase::GetInt(std::string_view key) const {
    const std::string* cell = Cell(key);
    int32_t v = 0;
    // An empty cell leaves before parsing, so it is not noted as unread.
    if (!cell || cell->empty()) return 0;
    if (!NumberText::TryParseInt(*cell, v)) {
        NoteUnreadNumber(key, *cell, true);
        return 0;
    }
    return v;
}

float RefBase::GetFloat(std::string_view key) const {
    const std::string* cell = Cell(key);
    float v = 0;
    if (!cell || cell->empty()) return 0;
    if (!NumberText::TryParseFloat(*cell, v)) {
        NoteUnreadNumber(key, *cell, false);
        return 0;
    }
    return v;
}

void RefBase::NoteUnreadNumber(std::string_view key, const std::string& cell, bool whole) const {
    // Looked up directly, not through Cell, so a missing key column logs no second error.
    const std::string* row = lineValue.Find(GetFirstKeyName());
    D2TableMgr::NoteUnreadNumber(row ? *row : std::string(), key, cell, whole);
}

bool RefBase::GetBool(std::string_view key) const {
    const std::string* cell = Cell(key);
    // "TRUE" reads as true, but "1" reads as false.
    return cell && engine::EqualsIgnoreCase(*cell, "True");
}

std::string RefBase::GetString(std::string_view key) const {
    const std::string* cell = Cell(key);
    return cell ? *cell : std::string();
}

void ReportTableError(const std::string& text) {
    D2TableMgr::ReportError(text);
}
