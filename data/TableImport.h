#pragma once
// Strict import of a table from sheet text or JSON, for the table tools. On top of what
// JsonHelper::FromJson does, every column must be one the table has and every column the
// table has must be there, each data row must fill every column, and the rows must pass
// TableCheck. Problems are reported all at once, each naming the file, the row and the
// column.
#include <stdexcept>
#include <string>
#include <vector>

#include "data/JsonHelper.h"
#include "data/TableCheck.h"
#include "data/TableSchema.h"

namespace Vexor53 {

class TableImportError : public std::runtime_error {
public:
    explicit TableImportError(std::vector<std::string> problems);
    // One line each: "FILE: line 7 (row 5), column LIMIT_TIME: ...".
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

class TableImport {
public:
    using ParseType = VexorLab::JsonHelper::ParseType;
    using FieldNamingPolicy = VexorLab::JsonHelper::FieldNamingPolicy;

    // Rows of the table from source text. fileName only labels the problems.
    static std::vector<TableStageJson> StageRows(const std::string& source, ParseType parseType,
                                                 FieldNamingPolicy policy, const std::string& fileName);
    static std::vector<TableCharacterJson> CharacterRows(const std::string& source, ParseType parseType,
                                                         FieldNamingPolicy policy, const std::string& fileName);
    static std::vector<TableBuffJson> BuffRows(const std::string& source, ParseType parseType,
                                               FieldNamingPolicy policy, const std::string& fileName);

    // The saved asset text of the table built from the source.
    static std::string AssetText(TableKind kind, const std::string& source, ParseType parseType,
                                 FieldNamingPolicy policy, const std::string& fileName);

    // Validation issues as problem lines; rowLabel names row r (e.g. "line 7 (row 5)").
    template <class RowLabel>
    static std::vector<std::string> Describe(const std::vector<TableIssue>& issues, const std::string& fileName,
                                             RowLabel rowLabel) {
        std::vector<std::string> out;
        for (const TableIssue& issue : issues) {
            std::string line = fileName + ": ";
            if (issue.row >= 0) line += rowLabel(issue.row) + ", ";
            if (!issue.column.empty()) line += "column " + issue.column + ": ";
            out.push_back(line + issue.message);
        }
        return out;
    }

    // Removes a UTF-8 byte-order mark that some editors put at the start of a file.
    static std::string WithoutByteOrderMark(const std::string& text);
};

}  // namespace Vexor53
