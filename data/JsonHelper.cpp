/*
 * Prepares table text for the JSON mapper. A tab-delimited sheet is split into rows, checked and
 * written as a JSON array of objects, while JSON input skips those steps. Either text then has its
 * keys rewritten to the naming policy, and a top-level array is wrapped into an object. Prepare
 * runs this sequence and tells its caller whether it wrapped. Keys are recognised by their quotes
 * and colon rather than by parsing the JSON, so the rewriting functions work on whole texts and on
 * a single dressed-up name alike.
 */
#include "data/JsonHelper.h"

#include <cstdio>
#include <unordered_map>

#include "data/InvariantNumber.h"
#include "data/StringExtention.h"
#include "platform/Log.h"
#include "platform/Regex.h"

namespace VexorLab {

namespace {

// Length of the white-space character at text[i], 0 when there is none there.
size_t SpaceLength(const std::string& text, size_t i) {
    // Positions past the end read as 0, which matches no white space, so a multi-byte character
    // cut off at the end is not taken for one.
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned char c = byte(i);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c == 0xC2 && (byte(i + 1) == 0xA0 || byte(i + 1) == 0x85)) return 2;  // U+00A0, U+0085
    if (c == 0xE1 && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) return 3;     // U+1680
    if (c == 0xE2 && byte(i + 1) == 0x80) {
        const unsigned char d = byte(i + 2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000..200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) return 3;  // U+3000
    return 0;
}

// Length of the white-space character that ends text at end (exclusive), 0 when none.
size_t SpaceLengthBefore(const std::string& text, size_t end) {
    // White space recognised here is one to three bytes long. The found length must equal the
    // distance to end, so a character that starts earlier but does not finish exactly there does
    // not count.
    for (size_t len = 1; len <= 3 && len <= end; ++len)
        if (SpaceLength(text, end - len) == len) return len;
    return 0;
}

// Keeps empty parts: "a,,b" split at the comma gives "a", "" and "b", and an empty text gives one
// empty part. SplitSheet depends on this, since it derives line and column numbers from the
// position of a part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact. AsciiUpper works likewise.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Ignores ASCII case, and leaves value untouched when the text is neither word.
bool IsBooleanText(const std::string& cell, bool& value) {
    const std::string lower = AsciiLower(cell);
    if (lower == "true") value = true;
    else if (lower == "false") value = false;
    else return false;
    return true;
}

}  // namespace

// Moves both ends inwards by whole characters, so a multi-byte space is removed completely or not
// at all. A text of nothing but white space gives the empty string.
std::string JsonHelper::Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e) {
        const size_t len = SpaceLength(text, b);
        if (len == 0 || b + len > e) break;
        b += len;
    }
    while (e > b) {
        const size_t len = SpaceLengthBefore(text, e);
        if (len == 0 || e - len < b) break;
        e -= len;
    }
    return text.substr(b, e - b);
}

// The first non-blank line is either the type row or the header. After a type row the next
// non-blank line is the header, and whatever follows is data. Blank lines are skipped but still
// counted, so the line numbers in messages match the source text.
JsonHelper::Sheet JsonHelper::SplitSheet(const std::string& text) {
    Sheet sheet;
    bool typeCheckDone = false;
    const std::vector<std::string> lines = SplitAt(text, '\n');
    for (size_t l = 0; l < lines.size(); ++l) {
        // Trimming also removes the carriage return that a CRLF line ending leaves behind.
        const std::string line = Trim(lines[l]);
        if (line.empty()) continue;
        SheetRow row;
        row.line = static_cast<int>(l + 1);
        int column = 0;
        for (const std::string& raw : SplitAt(line, '\t')) {
            ++column;
            std::string cell = Trim(raw);
            // Empty cells are dropped, so cells are indexed by their order while columns keeps the
            // position counted in the trimmed line: "a", an empty cell and "b" give cells a, b
            // with columns 1, 3.
            if (cell.empty()) continue;
            row.cells.push_back(std::move(cell));
            row.columns.push_back(column);
        }
        // One cell reading exactly "int" or "string" marks the type row. The flag is also set once
        // a header is found, so a data row holding such a word stays data.
        if (!typeCheckDone) {
            bool isTypeRow = false;
            for (const std::string& cell : row.cells) isTypeRow = isTypeRow || cell == "int" || cell == "string";
            if (isTypeRow) {
                typeCheckDone = true;
                sheet.typeRow = std::move(row);
                continue;
            }
        }
        if (!sheet.header) {
            sheet.header = std::move(row);
            typeCheckDone = true;
            continue;
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// Numbers are tried first and written in their general form, so 007 becomes 7 and 1,234 becomes
// 1234, both unquoted. TRUE and false become 1 and 0. Any other text becomes a quoted string.
std::string JsonHelper::CellValue(const std::string& cell) {
    if (auto number = InvariantNumber::ParseFloat(cell)) return InvariantNumber::FormatGeneral(*number);
    bool boolean = false;
    if (IsBooleanText(cell, boolean)) return boolean ? "1" : "0";
    return "\"" + Trim(StringExtention::EscapeStringValue(cell)) + "\"";
}

// Does not run CheckSheet, unlike Prepare: cells beyond the header are left out by SheetToJson
// instead of raising an error.
std::string JsonHelper::ParseTabDelimited(const std::string& text) { return SheetToJson(SplitSheet(text), text.size()); }

// Throws at the first problem found, header before data rows, naming its line and column. The type
// row is not examined. Without a header there are no data rows either, so there is nothing to
// check.
void JsonHelper::CheckSheet(const Sheet& sheet) {
    const auto at = [](const SheetRow& row, size_t i) {
        return "line " + std::to_string(row.line) + ", column " + std::to_string(row.columns[i]) + ": ";
    };
    const auto checkCells = [&](const SheetRow& row) {
        // The cast to unsigned char matters where char is signed: bytes from 0x80 up, as in UTF-8
        // text, would otherwise be negative and count as control bytes.
        for (size_t i = 0; i < row.cells.size(); ++i)
            for (const char c : row.cells[i])
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char code[8];
                    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
                    throw eng::JsonMappingError(at(row, i) + "the cell holds the control byte " + code);
                }
    };
    if (!sheet.header) return;
    const SheetRow& header = *sheet.header;
    checkCells(header);
    // Names are compared exactly, so case counts. For the names a, b, a the error points at the
    // third and mentions the column of the first.
    for (size_t i = 0; i < header.cells.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (header.cells[j] == header.cells[i])
                throw eng::JsonMappingError(at(header, i) + "the header name \"" + header.cells[i] +
                                            "\" is already the name of column " + std::to_string(header.columns[j]));
    for (const SheetRow& row : sheet.rows) {
        checkCells(row);
        // The header's cell count is also the index of the first surplus cell: with three names
        // the message points at the row's fourth cell. A shorter row is accepted and simply lacks
        // the remaining keys.
        if (row.cells.size() > header.cells.size())
            throw eng::JsonMappingError(at(row, header.cells.size()) + "a cell beyond the header's " +
                                        std::to_string(header.cells.size()) + " names (line " +
                                        std::to_string(header.line) + ")");
    }
}

// Pairs the cell at each index with the header name at the same index. sourceSize is the length of
// the sheet text and sets how large the JSON may become.
std::string JsonHelper::SheetToJson(const Sheet& sheet, size_t sourceSize) {
    if (!sheet.header) return ARRAY_START + std::string(ARRAY_END);
    // Every pair repeats its header name, so a long name over many short rows would make the
    // JSON grow with name length times rows. Its size is known before anything is written.
    size_t size = 2;
    for (const SheetRow& row : sheet.rows) {
        // Three characters for the braces and the comma of a row. Each pair below adds six: four
        // quotes, a colon and a comma, so the name id with the value 7 counts as 2 + 1 + 6 = 9. It
        // is an estimate, since escaping and number formatting can change lengths.
        size += 3;
        const size_t pairs = std::min(row.cells.size(), sheet.header->cells.size());
        for (size_t i = 0; i < pairs; ++i) size += sheet.header->cells[i].size() + row.cells[i].size() + 6;
    }
    // The limit grows with the source, and the fixed allowance on top matters most for small
    // sheets, where the ratio alone would be tight.
    const size_t budget = kMaxJsonGrowth * sourceSize + kJsonAllowance;
    if (size > budget) {
        throw eng::JsonMappingError("the sheet would turn into about " + std::to_string(size) +
                                    " bytes of JSON, more than " + std::to_string(kMaxJsonGrowth) +
                                    " times its own size (its header names are repeated on every row)");
    }
    std::string out = ARRAY_START;
    out.reserve(size);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        out += "{";
        // The shorter of the two lengths is used, so neither a short row nor a long one reads past
        // the end of a list.
        const size_t pairs = std::min(row.cells.size(), sheet.header->cells.size());
        for (size_t i = 0; i < pairs; ++i) {
            if (i > 0) out += ",";
            // Escaped like a value: a quote in a header cell must not close the key and
            // write keys of its own.
            out += "\"" + StringExtention::EscapeStringValue(sheet.header->cells[i]) + "\":" + CellValue(row.cells[i]);
        }
        out += "}";
        if (r + 1 < sheet.rows.size()) out += ",";
    }
    out += ARRAY_END;
    return out;
}

// Every key is a quoted text directly followed by a colon: the matches of "[^"]*": taken
// left to right. They are found by a scan rather than by that regular expression, since a
// long quoted value would be one long match and exhaust the regex engine's stack; the scan
// finds exactly the same matches.
// Sheet JSON repeats every header name on every row, and a rewrite runs regular
// expressions: each distinct key is rewritten once and looked up after that.
template <class Rewrite>
std::string JsonHelper::RewriteKeys(const std::string& json, Rewrite rewrite) {
    std::string out;
    out.reserve(json.size());
    // Maps a key as it stands in the text, quotes and colon included, to its rewritten form. The
    // rewrite must therefore return the quotes and the colon as well.
    std::unordered_map<std::string, std::string> rewritten;
    // Everything before this position is already in the output. Text between keys is copied
    // unchanged when the next key is found, and the remainder after the loop.
    size_t copied = 0;
    size_t open = json.find('"');
    while (open != std::string::npos) {
        const size_t close = json.find('"', open + 1);
        if (close == std::string::npos) break;
        if (close + 1 < json.size() && json[close + 1] == ':') {
            out.append(json, copied, open - copied);
            std::string key = json.substr(open, close + 2 - open);
            auto it = rewritten.find(key);
            if (it == rewritten.end()) {
                // Rewritten in a statement of its own because the next line moves key away.
                std::string to = rewrite(key);
                it = rewritten.emplace(std::move(key), std::move(to)).first;
            }
            out += it->second;
            copied = close + 2;
            open = json.find('"', copied);
        } else {
            // The closing quote may itself open the next match, so the scan resumes from it. In
            // {"a":"x","b":1} the quote after x is followed by a comma; the scan steps on to the
            // quote before b, and from there finds "b": as a key.
            open = close;
        }
    }
    out.append(json, copied, std::string::npos);
    return out;
}

// Lowercases first, so that the only capitals in the result are those put after an underscore:
// STAGE_TIME becomes stageTime. A name already in camel case loses its capitals: stageTime becomes
// stagetime.
std::string JsonHelper::SnakeToCamel(const std::string& value) {
    static const eng::Regex underscore("_(.)");
    return RewriteKeys(value, [](const std::string& key) {
        return underscore.ReplaceAll(AsciiLower(key), [](const std::smatch& m) { return AsciiUpper(m[1].str()); });
    });
}

namespace {
// Puts an underscore before each capital that a lowercase letter or digit follows: stageTime
// becomes stage_Time, and StageTime becomes _Stage_Time. The capitals in stageID are followed by
// neither, so that name gets no underscore.
std::string MarkWordStarts(const std::string& key) {
    static const eng::Regex capital("([A-Z])([a-z0-9])");
    return capital.ReplaceAll(key, [](const std::smatch& m) { return "_" + m[1].str() + m[2].str(); });
}
}  // namespace

// The word starts must be marked before the case is changed, since they are recognised by their
// capitals: stageTime becomes stage_time, or STAGE_TIME in the upper variant.
std::string JsonHelper::CamelToSnakeLower(const std::string& value) {
    return RewriteKeys(value, [](const std::string& key) { return AsciiLower(MarkWordStarts(key)); });
}

std::string JsonHelper::CamelToSnakeUpper(const std::string& value) {
    return RewriteKeys(value, [](const std::string& key) { return AsciiUpper(MarkWordStarts(key)); });
}

// Dresses a bare name as a key so that it takes the same path as the keys of a text, and the two
// results agree.
std::string JsonHelper::RewriteKeyName(const std::string& name, FieldNamingPolicy policy) {
    const std::string key = "\"" + name + "\":";
    std::string rewritten;
    switch (policy) {
        case FieldNamingPolicy::NONE: return name;
        case FieldNamingPolicy::SNAKE_TO_CAMEL: rewritten = SnakeToCamel(key); break;
        case FieldNamingPolicy::CAMEL_TO_SNAKE_LOWER: rewritten = CamelToSnakeLower(key); break;
        case FieldNamingPolicy::CAMEL_TO_SNAKE_UPPER: rewritten = CamelToSnakeUpper(key); break;
    }
    // Removes the opening quote and the closing quote with its colon, three characters in all: the
    // 13 characters of "stage_time": give back the 10 of the name.
    if (rewritten.size() >= 3 && rewritten.front() == '"' && rewritten.compare(rewritten.size() - 2, 2, "\":") == 0)
        return rewritten.substr(1, rewritten.size() - 3);
    return name;  // a name holding a quote is not one key; leave it alone
}

// The order matters: a sheet has no quoted keys to rewrite until it is JSON, and wrapping comes
// last so that the naming policy does not touch the wrapper. Errors from the sheet checks or the
// size limit pass through to the caller.
std::string JsonHelper::Prepare(const std::string& json, ParseType parseType, FieldNamingPolicy fieldNamingPolicy,
                                bool& wrapped) {
    std::string text;
    if (parseType == ParseType::TAB_DELIMITED) {
        const Sheet sheet = SplitSheet(json);
        CheckSheet(sheet);
        text = SheetToJson(sheet, json.size());
    } else {
        text = json;
    }
    switch (fieldNamingPolicy) {
        case FieldNamingPolicy::CAMEL_TO_SNAKE_UPPER: text = CamelToSnakeUpper(text); break;
        case FieldNamingPolicy::CAMEL_TO_SNAKE_LOWER: text = CamelToSnakeLower(text); break;
        case FieldNamingPolicy::SNAKE_TO_CAMEL: text = SnakeToCamel(text); break;
        case FieldNamingPolicy::NONE: break;
    }
    // Looks at the very first and last characters, so an array with white space around it is not
    // wrapped. The caller learns the outcome through the flag.
    wrapped = text.size() >= 2 && text.front() == '[' && text.back() == ']';
    if (wrapped) text = TO_ITEMS_TEMPLATE_OPEN + text + TO_ITEMS_TEMPLATE_CLOSE;
    return text;
}

// Gives the same text as Prepare for callers that do not need to know whether it was wrapped.
std::string JsonHelper::MapperText(const std::string& json, ParseType parseType, FieldNamingPolicy fieldNamingPolicy) {
    bool wrapped = false;
    return Prepare(json, parseType, fieldNamingPolicy, wrapped);
}

// Logs the failure and returns without rethrowing, so what happens next is up to the caller.
void JsonHelper::LogMappingFailure(const eng::JsonMappingError& e, const std::string& wrapped) {
    // No stack trace is available here; its line is left empty so the layout stays
    // message, trace, mapped text.
    eng::Log::Error(std::string("Exception : ") + e.what() + "\n\n" + wrapped);
}

}  // namespace VexorLab
