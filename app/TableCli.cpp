/*
 * Implements the table commands: parse prints the JSON text a source turns into, import prints a
 * finished data asset, and check compares the built-in tables with their sheets. AddTableCommands
 * binds the command line to three Run functions, which can also be called directly. Each of them
 * reads files through ReadFile, which refuses anything that is not a regular file of modest size.
 * Results go to one stream and problems to the other, one line per problem, and the return value
 * becomes the exit code.
 */
#include "app/TableCli.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/TerminalText.h"
#include "data/JsonHelper.h"
#include "data/TableImport.h"

namespace {

using VexorLab::JsonHelper;
using Vexor53::TableImport;
using Vexor53::TableImportError;
using Vexor53::TableKind;

// The shipped tables are a few kilobytes; this leaves room for thousands of rows while every
// table command on a file of this size finishes in about a second.
constexpr std::uintmax_t kMaxSourceBytes = 2u << 20;

// The keys of these maps serve twice: as the words the command line accepts and as the lookup in
// the Run functions. A word added here is therefore both offered and understood, while one missing
// from the map makes at() throw std::out_of_range.
const std::map<std::string, JsonHelper::ParseType> kParseTypes = {
    {"tab", JsonHelper::ParseType::TAB_DELIMITED},
    {"json", JsonHelper::ParseType::JSON},
};
const std::map<std::string, JsonHelper::FieldNamingPolicy> kNamingPolicies = {
    {"none", JsonHelper::FieldNamingPolicy::NONE},
    {"snake-to-camel", JsonHelper::FieldNamingPolicy::SNAKE_TO_CAMEL},
    {"camel-to-snake-lower", JsonHelper::FieldNamingPolicy::CAMEL_TO_SNAKE_LOWER},
    {"camel-to-snake-upper", JsonHelper::FieldNamingPolicy::CAMEL_TO_SNAKE_UPPER},
};
const std::map<std::string, TableKind> kKinds = {
    {"stage", TableKind::Stage},
    {"character", TableKind::Character},
    {"buff", TableKind::Buff},
};

// The keys come out in the map's sorted order, not the order written above, so the naming help
// lists camel-to-snake-lower first and snake-to-camel last.
template <class Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

// The whole file, or an error text naming it.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = path + ": no such file";
        return false;
    }
    // Turns away directories, pipes and devices before they are opened, since reading a pipe could
    // block and a device may have no end.
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return false;
    }
    // Checked before reading, so an oversized file never reaches memory. The limit is 2 * 1048576
    // = 2097152 bytes, and a file of exactly that size still passes. If the size cannot be found
    // out, the read is tried anyway.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxSourceBytes) {
        error = path + ": " + std::to_string(size) + " bytes is too large for a table";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without end of file, which is what this catches. An empty
    // file is no error here: it returns true with empty text, and the callers decide what that
    // means.
    if (!in && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

// The escaping turns a line feed inside a problem into \n, so each problem stays on one prefixed
// line even when it quotes a cell of the source.
void PrintProblems(std::ostream& err, const std::string& command, const std::vector<std::string>& problems) {
    for (const std::string& p : problems) err << "stairhop table " << command << ": " << cli::ForTerminal(p) << "\n";
}

// Picks the importer from the row type at compile time. It has to be if constexpr: the importers
// return different row types, and a plain if would have to compile all three returns for one Row.
// Parse type and naming are fixed to how the sheets beside the assets are written.
template <class Row>
std::vector<Row> ImportedRows(const std::string& text, const std::string& fileName) {
    constexpr auto parse = JsonHelper::ParseType::TAB_DELIMITED;
    constexpr auto naming = JsonHelper::FieldNamingPolicy::NONE;
    if constexpr (Vexor53::TableTraits<Row>::kind == TableKind::Stage) {
        return TableImport::StageRows(text, parse, naming, fileName);
    } else if constexpr (Vexor53::TableTraits<Row>::kind == TableKind::Character) {
        return TableImport::CharacterRows(text, parse, naming, fileName);
    } else {
        return TableImport::BuffRows(text, parse, naming, fileName);
    }
}

// Checks one table in steps: the built-in asset must exist and load, its rows must validate, and
// they must equal what the sheet builds; then the asset file on disk, if there is one, is held
// against the same sheet. A step whose input cannot be had ends the check, while validation
// problems are collected and the comparison still runs.
template <class Row>
void CheckShipped(const std::filesystem::path& dir, std::vector<std::string>& problems, std::ostream& out) {
    using Traits = Vexor53::TableTraits<Row>;
    const std::string builtInName = std::string("built-in ") + Traits::assetFile;
    // The list is shared by all three tables, so success is judged by whether this call added to
    // it, not by whether it is empty.
    const size_t problemsBefore = problems.size();

    typename Traits::Asset builtIn;
    const std::string builtInText = Vexor53::ShippedAssetText(Traits::assetFile);
    if (builtInText.empty()) {
        problems.push_back(builtInName + ": not built into the program");
        return;
    }
    try {
        builtIn.LoadText(builtInText);
    } catch (const eng::JsonMappingError& e) {
        problems.push_back(builtInName + ": " + e.what());
        return;
    }
    // Validation reports row indexes from 0, and the callback turns them into the numbers people
    // count with: index 0 is shown as "row 1".
    const std::vector<Row>& rows = builtIn.GetDataArray();
    for (std::string& p : TableImport::Describe(Vexor53::TableCheck::Validate(rows), builtInName,
                                                [](int r) { return "row " + std::to_string(r + 1); }))
        problems.push_back(std::move(p));

    const std::filesystem::path sheetPath = dir / Traits::sheetFile;
    std::string sheetText, error;
    if (!ReadFile(sheetPath.string(), sheetText, error)) {
        problems.push_back(error);
        return;
    }
    std::vector<Row> sheetRows;
    try {
        // The rows themselves: saving them as an asset and reading that back would only
        // write and parse the same values a second time.
        sheetRows = ImportedRows<Row>(sheetText, sheetPath.string());
    } catch (const TableImportError& e) {
        for (const std::string& p : e.problems()) problems.push_back(p);
        return;
    }
    // Compares one set of asset rows with the sheet and reports the first difference alone, since
    // one inserted row would otherwise flag each row after it. The sizes are compared first, so
    // the index in the loop is valid for both lists. With 30 asset rows and 31 sheet rows, the
    // single message gives those two counts.
    const auto compare = [&](const std::vector<Row>& asset, const std::string& assetName, const std::string& against) {
        if (asset.size() != sheetRows.size()) {
            problems.push_back(assetName + " has " + std::to_string(asset.size()) + " rows where " + against +
                               " builds " + std::to_string(sheetRows.size()));
            return;
        }
        for (size_t r = 0; r < asset.size(); ++r)
            if (auto diff = Vexor53::FirstDifference(asset[r], sheetRows[r])) {
                problems.push_back(assetName + ": row " + std::to_string(r + 1) + ", column " + diff->column + ": " +
                                   diff->left + " where " + against + " builds " + diff->right);
                return;
            }
    };
    compare(rows, builtInName, sheetPath.string());

    // For a directory assets/tables this is assets/tables/../data, which the messages show
    // normalized as assets/data. A missing file is not a problem, because a copy of the sheets may
    // lie somewhere without the assets.
    const std::filesystem::path assetPath = dir / ".." / "data" / Traits::assetFile;
    if (std::filesystem::exists(assetPath)) {
        std::string assetText;
        typename Traits::Asset onDisk;
        if (!ReadFile(assetPath.string(), assetText, error)) {
            problems.push_back(error);
        } else {
            try {
                onDisk.LoadText(assetText);
                compare(onDisk.GetDataArray(), assetPath.lexically_normal().string(), sheetPath.string());
            } catch (const eng::JsonMappingError& e) {
                problems.push_back(assetPath.lexically_normal().string() + ": " + e.what());
            }
        }
    }
    if (problems.size() == problemsBefore)
        out << Traits::key << ": " << rows.size() << " rows, valid, built from " << cli::ForTerminal(sheetPath.string()) << "\n";
}

}  // namespace

// Shows the intermediate text even when the mapper rejects it, so the return value, not the
// presence of output, tells whether the source was good.
int RunTableParse(const TableSourceOptions& options, std::ostream& out, std::ostream& err) {
    std::string text, error;
    if (!ReadFile(options.file, text, error)) {
        PrintProblems(err, "parse", {error});
        return 1;
    }
    // The mark goes first, so that a file holding nothing but a byte order mark is reported as
    // empty.
    text = TableImport::WithoutByteOrderMark(text);
    if (JsonHelper::Trim(text).empty()) {
        PrintProblems(err, "parse", {options.file + ": the file is empty"});
        return 1;
    }
    const auto parseType = kParseTypes.at(options.parse);
    // Tab text is left untrimmed, because tabs at its ends delimit cells, and cutting them could
    // drop empty columns.
    if (parseType == JsonHelper::ParseType::JSON) text = JsonHelper::Trim(text);
    try {
        const std::string mapperText = JsonHelper::MapperText(text, parseType, kNamingPolicies.at(options.naming));
        // Two failures are kept apart. If the conversion to mapper text throws, there is nothing
        // to show and the outer handler reports it. If the text exists but does not parse, the
        // inner handler stores the reason, the text is printed, and the problem follows.
        std::string unreadable;
        try {
            eng::JsonMapper::Parse(mapperText);
        } catch (const eng::JsonMappingError& e) {
            unreadable = e.reason();
        }
        // Text the mapper reads holds no raw control bytes and a pipe gets it exactly (a
        // terminal still sees the C1 controls a string may hold escaped). Text it cannot read
        // is still shown, to find the fault in, but always escaped: it echoes the source.
        const bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
        out << (terminal || !unreadable.empty() ? cli::ForTerminalLines(mapperText) : mapperText) << "\n";
        if (!unreadable.empty()) {
            PrintProblems(err, "parse", {options.file + ": " + unreadable});
            return 1;
        }
    } catch (const eng::JsonMappingError& e) {
        PrintProblems(err, "parse", {options.file + ": " + e.reason()});
        return 1;
    }
    return 0;
}

// The kind, parse and naming words must be keys of the maps above. The command line checks them
// beforehand; a direct caller has to do so itself, because the std::out_of_range from at() is not
// caught here.
int RunTableImport(const std::string& kind, const TableSourceOptions& options, std::ostream& out, std::ostream& err) {
    std::string text, error;
    if (!ReadFile(options.file, text, error)) {
        PrintProblems(err, "import", {error});
        return 1;
    }
    try {
        // The asset text is complete before anything is written, so a failed import leaves the
        // output empty and never half an asset.
        out << TableImport::AssetText(kKinds.at(kind), text, kParseTypes.at(options.parse),
                                      kNamingPolicies.at(options.naming), options.file);
    } catch (const TableImportError& e) {
        PrintProblems(err, "import", e.problems());
        return 1;
    }
    return 0;
}

// All three tables are checked even when the first has problems, so one run lists everything. The
// summary lines of good tables are written as the checks go, and the problems follow together at
// the end.
int RunTableCheck(const std::string& dir, std::ostream& out, std::ostream& err) {
    std::vector<std::string> problems;
    if (!std::filesystem::is_directory(dir)) {
        PrintProblems(err, "check", {dir + ": not a directory"});
        return 1;
    }
    CheckShipped<Vexor53::TableStageJson>(dir, problems, out);
    CheckShipped<Vexor53::TableCharacterJson>(dir, problems, out);
    CheckShipped<Vexor53::TableBuffJson>(dir, problems, out);
    PrintProblems(err, "check", problems);
    return problems.empty() ? 0 : 1;
}

// The commands run while CLI11 parses, long after this function has returned. What their callbacks
// use must therefore outlive it, which is why the options sit behind shared pointers and exitCode
// is held by reference to the caller's variable.
CLI::App* AddTableCommands(CLI::App& app, int& exitCode) {
    CLI::App* table = app.add_subcommand("table", "Game tables: sheet text, data assets, checks");
    // Exactly one of the commands below must follow "table"; none at all is a usage error.
    table->require_subcommand(1);

    // Shared by parse and import, so both take the same source options. CLI11 keeps references to
    // the fields and writes to them during parsing, and IsMember rejects unknown words before a
    // callback runs.
    const auto addSourceOptions = [](CLI::App* command, TableSourceOptions& options) {
        command->add_option("--parse", options.parse, "Source format: tab (sheet text, default) or json")
            ->check(CLI::IsMember(Keys(kParseTypes)));
        command->add_option("--naming", options.naming, "Key rewrite: " + CLI::detail::join(Keys(kNamingPolicies), ", "))
            ->check(CLI::IsMember(Keys(kNamingPolicies)));
        command->add_option("FILE", options.file, "Source file")->required();
    };

    // The callback's copy of this pointer keeps the struct alive for as long as the command
    // exists. A local struct would leave CLI11 writing through dead references.
    auto parseOptions = std::make_shared<TableSourceOptions>();
    CLI::App* parse = table->add_subcommand("parse", "Print the JSON text the source turns into, as the mapper gets it");
    addSourceOptions(parse, *parseOptions);
    parse->callback([parseOptions, &exitCode] { exitCode = RunTableParse(*parseOptions, std::cout, std::cerr); });

    auto importOptions = std::make_shared<TableSourceOptions>();
    auto kind = std::make_shared<std::string>();
    CLI::App* import = table->add_subcommand("import", "Build a data asset from the source and print it");
    import->add_option("--kind", *kind, "Table: stage, character or buff")->required()->check(CLI::IsMember(Keys(kKinds)));
    addSourceOptions(import, *importOptions);
    import->callback([importOptions, kind, &exitCode] {
        exitCode = RunTableImport(*kind, *importOptions, std::cout, std::cerr);
    });

    // The default is stored before the option is bound, so leaving DIR out simply keeps this
    // value.
    auto dir = std::make_shared<std::string>(std::string(STAIRHOP_ASSET_DIR) + "/tables");
    CLI::App* check = table->add_subcommand("check", "Validate the built-in tables against their sheet text");
    check->add_option("DIR", *dir, "Directory of the sheet text files (default: the source tree's assets/tables)");
    check->callback([dir, &exitCode] { exitCode = RunTableCheck(*dir, std::cout, std::cerr); });
    return table;
}
