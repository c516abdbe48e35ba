/*
 * Turns the text of a tab-delimited sheet or a JSON file into checked rows, and on request into
 * the saved text of a table asset. The row and asset methods lead to ImportRows, which hands the
 * text to SheetRows or JsonRows by parse type. Both work in stages: a stage collects what is wrong
 * in a list, and Fail throws the list as one TableImportError before the next stage starts, so a
 * later stage can rely on what the earlier ones proved. TableCheck comes last, and only rows with
 * no issue are returned.
 */
#include "data/TableImport.h"

#include <map>
#include <set>

namespace Vexor53 {

namespace {

using VexorLab::JsonHelper;
using ParseType = JsonHelper::ParseType;
using FieldNamingPolicy = JsonHelper::FieldNamingPolicy;

constexpr size_t kMaxProblems = 50;

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
    return text;
}

// Takes the list by value so it can be cut. Up to 50 problems stay as they are; 53 become the
// first 50 and a line saying that 3 more exist, 51 entries in all.
[[noreturn]] void Fail(std::vector<std::string> problems) {
    if (problems.size() > kMaxProblems) {
        const size_t more = problems.size() - kMaxProblems;
        problems.resize(kMaxProblems);
        problems.push_back("... and " + std::to_string(more) + " more problems");
    }
    throw TableImportError(std::move(problems));
}

// The result points into columns, so that vector must stay alive and unchanged while it is used.
// Null means no column has exactly this name.
const TableColumn* FindColumn(const std::vector<TableColumn>& columns, const std::string& name) {
    for (const TableColumn& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

template <class Row>
void AddValidation(std::vector<std::string>& problems, const std::vector<Row>& rows, const std::string& fileName,
                   const std::function<std::string(int)>& rowLabel) {
    for (std::string& p : TableImport::Describe(TableCheck::Validate(rows), fileName, rowLabel))
        problems.push_back(std::move(p));
}

template <class Row>
std::vector<Row> SheetRows(const std::string& source, FieldNamingPolicy policy, const std::string& fileName) {
    const JsonHelper::Sheet sheet = JsonHelper::SplitSheet(source);
    std::vector<std::string> problems;
    if (!sheet.header) {
        Fail({fileName + ": no header row" + (sheet.typeRow ? " after the type row" : " (the text is empty)")});
    }
    const auto columns = TableColumns<Row>();
    const JsonHelper::SheetRow& header = *sheet.header;
    const std::string headerAt = fileName + ": line " + std::to_string(header.line) + " (header)";

    std::map<std::string, std::string> sheetNameOf;  // record field -> header cell as written
    for (const std::string& cell : header.cells) {
        const std::string name = JsonHelper::RewriteKeyName(cell, policy);
        const std::string shown = name == cell ? Quoted(cell) : Quoted(cell) + " (read as " + Quoted(name) + ")";
        if (!FindColumn(columns, name)) {
            // Two different cells can be rewritten to one name; emplace then keeps the first
            // spelling and this cell is reported as the repeat.
            problems.push_back(headerAt + ", column " + shown + ": unknown column");
        } else if (!sheetNameOf.emplace(name, cell).second) {
            problems.push_back(headerAt + ", column " + shown + ": the column appears twice");
        }
    }
    for (const TableColumn& c : columns)
        if (!sheetNameOf.count(c.name)) problems.push_back(headerAt + ": column " + c.name + " is missing");

    // Waits for a faultless header: with an unknown column in it, FindColumn below would return
    // null and column->type would read through it.
    if (sheet.typeRow && problems.empty()) {
        const JsonHelper::SheetRow& types = *sheet.typeRow;
        const std::string typesAt = fileName + ": line " + std::to_string(types.line) + " (type row)";
        if (types.cells.size() != header.cells.size()) {
            problems.push_back(typesAt + ": " + std::to_string(types.cells.size()) + " types for " +
                               std::to_string(header.cells.size()) + " columns");
        } else {
            for (size_t i = 0; i < types.cells.size(); ++i) {
                const TableColumn* column = FindColumn(columns, JsonHelper::RewriteKeyName(header.cells[i], policy));
                if (types.cells[i] != column->type)
                    problems.push_back(typesAt + ", column " + header.cells[i] + ": type " + Quoted(types.cells[i]) +
                                       " where the column holds " + column->type);
            }
        }
    }
    if (!problems.empty()) Fail(std::move(problems));

    const auto rowLabel = [&](int r) {
        return "line " + std::to_string(sheet.rows[static_cast<size_t>(r)].line) + " (row " + std::to_string(r + 1) + ")";
    };
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const JsonHelper::SheetRow& row = sheet.rows[r];
        const std::string at = fileName + ": " + rowLabel(static_cast<int>(r));
        const size_t have = row.cells.size(), want = header.cells.size();
        // With 3 cells for 5 columns, header.cells[3] names the fourth column, the first one left
        // without a cell.
        if (have < want) {
            problems.push_back(at + ": " + std::to_string(have) + " cells for " + std::to_string(want) + " columns; column " +
                               header.cells[have] +
                               " onward gets no value (an empty cell shifts the cells after it to the left)");
        } else if (have > want) {
            problems.push_back(at + ": " + std::to_string(have) + " cells for " + std::to_string(want) +
                               " columns; the cells after column " + header.cells.back() + " belong to no column");
        }
    }
    if (!problems.empty()) Fail(std::move(problems));

    nlohmann::json items;
    // Catches std::exception because at() throws the JSON library's own type when Items is absent,
    // not JsonMappingError.
    try {
        items = eng::JsonMapper::Parse(JsonHelper::MapperText(source, ParseType::TAB_DELIMITED, policy)).at("Items");
    } catch (const std::exception& e) {
        Fail({fileName + ": the sheet does not turn into JSON rows: " + e.what()});
    }
    std::vector<Row> rows(items.size());
    for (size_t r = 0; r < items.size(); ++r) {
        // The try is inside the loop so that each row can report a problem. An exception ends the
        // mapping of its row, so a row with two bad cells shows one of them at a time.
        try {
            eng::JsonMapper::Map(items[r], rows[r]);
        } catch (const eng::JsonMappingError& e) {
            // The exception names the record field; the map leads back to the header cell as the
            // sheet spells it.
            auto sheetName = sheetNameOf.find(e.field());
            problems.push_back(fileName + ": " + rowLabel(static_cast<int>(r)) + ", column " +
                               (sheetName != sheetNameOf.end() ? sheetName->second : e.field()) + ": " + e.reason());
        }
    }
    // The table rules wait until each row is mapped: a row that failed halfway could still hold
    // default values and raise issues about cells the sheet never had.
    if (!problems.empty()) Fail(std::move(problems));

    AddValidation(problems, rows, fileName, rowLabel);
    if (!problems.empty()) Fail(std::move(problems));
    return rows;
}

template <class Row>
std::vector<Row> JsonRows(const std::string& source, FieldNamingPolicy policy, const std::string& fileName) {
    // Syntax first, on the text as written, so that line and column point into the file.
    try {
        eng::JsonMapper::Parse(source);
    } catch (const eng::JsonMappingError& e) {
        Fail({fileName + ": " + e.reason()});
    }
    nlohmann::json top;
    try {
        top = eng::JsonMapper::Parse(JsonHelper::MapperText(source, ParseType::JSON, policy));
    } catch (const eng::JsonMappingError& e) {
        Fail({fileName + ": after the key rewrite: " + e.reason()});
    }
    // Tests the text MapperText gives, where the rows must stand under Items whatever form the
    // source had. is_object comes first in the condition, so items is not read through for other
    // values.
    const auto items = top.is_object() ? top.find("Items") : top.end();
    if (!top.is_object() || items == top.end() || !items->is_array())
        Fail({fileName + ": expected a JSON array of rows, or an object whose \"Items\" is that array"});

    const auto columns = TableColumns<Row>();
    const auto rowLabel = [](int r) { return "row " + std::to_string(r + 1); };
    std::vector<std::string> problems;
    std::vector<Row> rows(items->size());
    for (size_t r = 0; r < items->size(); ++r) {
        const nlohmann::json& item = (*items)[r];
        const std::string at = fileName + ": " + rowLabel(static_cast<int>(r));
        if (!item.is_object()) {
            problems.push_back(at + ": expected an object, got " + eng::JsonMapper::Describe(item));
            continue;
        }
        // Both loops run to their end, so a row lists all its unknown and missing columns at once.
        // Map then sees only objects with exactly the table's columns.
        bool complete = true;
        for (auto it = item.begin(); it != item.end(); ++it)
            if (!FindColumn(columns, it.key())) {
                problems.push_back(at + ", column " + Quoted(it.key()) + ": unknown column");
                complete = false;
            }
        for (const TableColumn& c : columns)
            if (!item.contains(c.name)) {
                problems.push_back(at + ", column " + c.name + ": missing");
                complete = false;
            }
        if (!complete) continue;
        try {
            eng::JsonMapper::Map(item, rows[r]);
        } catch (const eng::JsonMappingError& e) {
            problems.push_back(at + ", column " + e.field() + ": " + e.reason());
        }
    }
    if (!problems.empty()) Fail(std::move(problems));
    AddValidation(problems, rows, fileName, rowLabel);
    if (!problems.empty()) Fail(std::move(problems));
    return rows;
}

template <class Row>
std::vector<Row> ImportRows(const std::string& source, ParseType parseType, FieldNamingPolicy policy,
                            const std::string& fileName) {
    // Comes before the split and the parse, as the three bytes would otherwise stand in front of
    // the first header name or the JSON text.
    const std::string text = TableImport::WithoutByteOrderMark(source);
    if (JsonHelper::Trim(text).empty()) Fail({fileName + ": the file is empty"});
    // The sheet is passed on untrimmed, because tabs and line breaks are its layout; around JSON,
    // white space means nothing. A parse type other than TAB_DELIMITED is read as JSON.
    if (parseType == ParseType::TAB_DELIMITED) return SheetRows<Row>(text, policy, fileName);
    return JsonRows<Row>(JsonHelper::Trim(text), policy, fileName);
}

template <class Row>
std::string BuildAssetText(const std::string& source, ParseType parseType, FieldNamingPolicy policy,
                           const std::string& fileName) {
    typename TableTraits<Row>::Asset asset;
    asset.key = TableTraits<Row>::key;
    asset.sourceType = VexorLab::DataAssetBase::SourceType::TEXT_ASSET;
    // ImportRows throws on a problem before Build runs, so SaveText writes only rows that passed
    // TableCheck.
    asset.Build(ImportRows<Row>(source, parseType, policy, fileName));
    return asset.SaveText();
}

}  // namespace

// The base class is built first, so JoinProblems reads the list before the member takes it over by
// move.
TableImportError::TableImportError(std::vector<std::string> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

std::string TableImport::WithoutByteOrderMark(const std::string& text) {
    // rfind with position 0 looks only at the start of the text, and a mark found further in
    // stays.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) return text.substr(3);
    return text;
}

std::vector<TableStageJson> TableImport::StageRows(const std::string& source, ParseType parseType,
                                                   FieldNamingPolicy policy, const std::string& fileName) {
    return ImportRows<TableStageJson>(source, parseType, policy, fileName);
}

std::vector<TableCharacterJson> TableImport::CharacterRows(const std::string& source, ParseType parseType,
                                                           FieldNamingPolicy policy, const std::string& fileName) {
    return ImportRows<TableCharacterJson>(source, parseType, policy, fileName);
}

std::vector<TableBuffJson> TableImport::BuffRows(const std::string& source, ParseType parseType,
                                                 FieldNamingPolicy policy, const std::string& fileName) {
    return ImportRows<TableBuffJson>(source, parseType, policy, fileName);
}

std::string TableImport::AssetText(TableKind kind, const std::string& source, ParseType parseType,
                                   FieldNamingPolicy policy, const std::string& fileName) {
    switch (kind) {
        case TableKind::Stage: return BuildAssetText<TableStageJson>(source, parseType, policy, fileName);
        case TableKind::Character: return BuildAssetText<TableCharacterJson>(source, parseType, policy, fileName);
        // With no default label, compilers that check enum switches can report a kind added later;
        // until it has a case here it would be built as a buff table.
        case TableKind::Buff: break;
    }
    return BuildAssetText<TableBuffJson>(source, parseType, policy, fileName);
}

}  // namespace Vexor53
