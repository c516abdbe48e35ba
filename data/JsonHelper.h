#pragma once
// Fills table rows from JSON or from tab-delimited sheet text (cells copied out of a
// spreadsheet), with an optional rewrite of every key between snake and camel case.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/JsonMapper.h"

namespace VexorLab {

class JsonHelper {
public:
    enum class ParseType { TAB_DELIMITED = 0, JSON = 1 };
    enum class FieldNamingPolicy { NONE = 0, SNAKE_TO_CAMEL = 1, CAMEL_TO_SNAKE_LOWER = 2, CAMEL_TO_SNAKE_UPPER = 3 };

    static constexpr const char* ARRAY_START = "[";
    static constexpr const char* ARRAY_END = "]";
    static constexpr const char* TO_ITEMS_TEMPLATE_OPEN = "{\"Items\":";
    static constexpr const char* TO_ITEMS_TEMPLATE_CLOSE = "}";

    // Lets a bare array go through the object mapper, which maps objects only.
    template <class T>
    struct Wrapper {
        std::vector<T> Items;
        static auto Fields() { return std::tuple{eng::JsonField{"Items", &Wrapper::Items}}; }
    };

    // Rows of T from the source. A mapping failure (malformed JSON, a value of the wrong
    // type) on an array text is logged as an error with the text handed to the mapper; it
    // is rethrown as the eng::JsonMappingError, whose path names the row (Items[i]) and
    // the field.
    template <class T>
    static std::vector<T> FromJson(const std::string& json, ParseType parseType = ParseType::JSON,
                                   FieldNamingPolicy fieldNamingPolicy = FieldNamingPolicy::NONE) {
        bool wrapped = false;
        const std::string text = Prepare(json, parseType, fieldNamingPolicy, wrapped);
        try {
            return eng::JsonMapper::ReadText<Wrapper<T>>(text).Items;
        } catch (const eng::JsonMappingError& e) {
            if (wrapped) LogMappingFailure(e, text);
            throw;
        }
    }

    // The exact text FromJson hands to the mapper: after the tab-delimited conversion and
    // the key rewrite, wrapped into {"Items":...} when it is a bare array.
    static std::string MapperText(const std::string& json, ParseType parseType, FieldNamingPolicy fieldNamingPolicy);

    template <class T>
    static std::string ToJson(const T& obj, bool prettyPrint = false) {
        return eng::JsonMapper::WriteText(obj, prettyPrint ? 4 : -1);
    }
    // The array alone, as the value of a wrapper's Items would be written.
    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        return eng::JsonMapper::WriteText(array, prettyPrint ? 4 : -1);
    }

    // Sheet text as rows of trimmed, non-empty cells, with their 1-based line numbers.
    struct SheetRow {
        int line = 0;
        std::vector<std::string> cells;
        std::vector<int> columns;  // the 1-based sheet column of each cell (empty cells are skipped)
    };
    struct Sheet {
        std::optional<SheetRow> typeRow;
        std::optional<SheetRow> header;
        std::vector<SheetRow> rows;
    };
    static Sheet SplitSheet(const std::string& text);

    // The JSON array of objects for sheet text: a number for a cell that reads as one, 1 or
    // 0 for true or false, else the escaped text; no white space. A sheet whose JSON would
    // be more than kMaxJsonGrowth times its own size (plus kJsonAllowance) fails with an
    // eng::JsonMappingError instead, so the cost stays linear in the input.
    static std::string ParseTabDelimited(const std::string& text);
    // What turning sheet text into JSON for the mapper refuses, rather than letting it pass
    // as other keys or be found by its JSON column: a control byte in a cell, a header name
    // given twice, a cell beyond the header's names. Throws eng::JsonMappingError naming the
    // first one by its sheet line and column.
    static void CheckSheet(const Sheet& sheet);
    static constexpr size_t kMaxJsonGrowth = 16;
    static constexpr size_t kJsonAllowance = 64 * 1024;
    // The JSON value text one cell becomes.
    static std::string CellValue(const std::string& cell);

    // Rewrite every key ("...": ) of a JSON text.
    static std::string SnakeToCamel(const std::string& value);
    static std::string CamelToSnakeLower(const std::string& value);
    static std::string CamelToSnakeUpper(const std::string& value);
    // One key name as the policy rewrites it.
    static std::string RewriteKeyName(const std::string& name, FieldNamingPolicy policy);

    // Surrounding white space of a line or cell: ASCII white space and the Unicode spaces a
    // spreadsheet may paste (no-break space, the U+2000 block, ideographic space, ...).
    static std::string Trim(const std::string& text);

private:
    static std::string Prepare(const std::string& json, ParseType parseType, FieldNamingPolicy fieldNamingPolicy,
                               bool& wrapped);
    static std::string SheetToJson(const Sheet& sheet, size_t sourceSize);
    static void LogMappingFailure(const eng::JsonMappingError& e, const std::string& wrapped);
    template <class Rewrite>
    static std::string RewriteKeys(const std::string& json, Rewrite rewrite);
};

}  // namespace VexorLab
