/*
 * Ties each row record to its table's facts at compile time through TableTraits, and takes all
 * that concerns columns from the record's own Fields() tuple. TableColumns and FirstDifference
 * both unpack that tuple with std::apply, so column names and order come from one list, and a
 * field added there reaches both without a change here.
 */
#pragma once
// What the table tools know about each of the three tables: names of its files, its
// columns with their types, and a field-by-field comparison of two rows.
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "data/TableAssets.h"
#include "platform/JsonMapper.h"

namespace Vexor53 {

enum class TableKind { Stage, Character, Buff };

// Left undefined on purpose of the specialisations below: a row type without one fails to compile
// instead of getting default names.
template <class Row>
struct TableTraits;

template <>
struct TableTraits<TableStageJson> {
    using Asset = TableStageAsset;
    static constexpr TableKind kind = TableKind::Stage;
    static constexpr const char* key = "TableStage";
    static constexpr const char* sheetFile = "TableStage.tsv";
    static constexpr const char* assetFile = "TableStageAsset.json";
    static constexpr const char* indexColumn = "STAGE_INDEX";
    static int Index(const TableStageJson& row) { return row.STAGE_INDEX; }
};

template <>
struct TableTraits<TableCharacterJson> {
    using Asset = TableCharacterAsset;
    static constexpr TableKind kind = TableKind::Character;
    static constexpr const char* key = "TableCharacter";
    static constexpr const char* sheetFile = "TableCharacter.tsv";
    static constexpr const char* assetFile = "TableCharacterAsset.json";
    static constexpr const char* indexColumn = "CHARACTER_INDEX";
    static int Index(const TableCharacterJson& row) { return row.CHARACTER_INDEX; }
};

template <>
struct TableTraits<TableBuffJson> {
    using Asset = TableBuffAsset;
    static constexpr TableKind kind = TableKind::Buff;
    static constexpr const char* key = "TableBuff";
    static constexpr const char* sheetFile = "TableBuff.tsv";
    static constexpr const char* assetFile = "TableBuffAsset.json";
    static constexpr const char* indexColumn = "BUFF_INDEX";
    static int Index(const TableBuffJson& row) { return row.BUFF_INDEX; }
};

struct TableColumn {
    std::string name;
    std::string type;  // as a sheet's type row names it: int, float, string, bool
};

// The match is exact, so a double or long field lands in the last branch. The assertion there
// depends on M so that it fires just when that branch is instantiated.
template <class M>
constexpr const char* ColumnTypeName() {
    if constexpr (std::is_same_v<M, int>) return "int";
    else if constexpr (std::is_same_v<M, float>) return "float";
    else if constexpr (std::is_same_v<M, std::string>) return "string";
    else if constexpr (std::is_same_v<M, bool>) return "bool";
    else static_assert(sizeof(M) == 0, "not a table column type");
}

template <class Row>
std::vector<TableColumn> TableColumns() {
    std::vector<TableColumn> columns;
    // Accessing a member through its pointer gives a reference type, which must be stripped before
    // the name lookup. decltype never evaluates the expression, so no row is built; STAGE_INDEX
    // yields {"STAGE_INDEX", "int"}.
    std::apply(
        [&](const auto&... field) {
            (columns.push_back({field.name, ColumnTypeName<std::remove_cvref_t<decltype(std::declval<Row&>().*(field.member))>>()}),
             ...);
        },
        Row::Fields());
    return columns;
}

// The first column in which two rows differ, with both values as JSON text.
struct RowDifference {
    std::string column;
    std::string left;
    std::string right;
};

template <class Row>
std::optional<RowDifference> FirstDifference(const Row& left, const Row& right) {
    std::optional<RowDifference> found;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    // The fold visits the remaining fields even after a hit, so the test on found
                    // is what keeps the earliest column. Floats are compared exactly, without a
                    // tolerance. Equal rows leave found empty.
                    if (found || left.*(field.member) == right.*(field.member)) return;
                    found = RowDifference{field.name, eng::JsonMapper::Dump(eng::JsonMapper::Write(left.*(field.member))),
                                          eng::JsonMapper::Dump(eng::JsonMapper::Write(right.*(field.member)))};
                }(),
                ...);
        },
        Row::Fields());
    return found;
}

}  // namespace Vexor53
