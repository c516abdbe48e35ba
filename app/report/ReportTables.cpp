/*
 * Loads the stage, character and buff tables a report plays, either as copies of the built-in ones
 * or from sheets in a folder. FromDir sends each sheet through SheetOrShipped, which falls back to
 * the built-in table or adds to a shared list of problems, and throws once at the end with the
 * whole list. The finished tables are held by shared pointers to const, so copies of a
 * ReportTables share them, and Apply lends them to a run as plain pointers.
 */
#include "app/report/ReportTables.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/GameEnums.h"
#include "data/TableImport.h"
#include "data/TableSchema.h"

namespace {
using Vexor53::TableImport;
using Vexor53::TableImportError;
using Vexor53::TableTraits;

// Sheets of a few thousand rows are far beyond any table the game ships.
constexpr std::uintmax_t kMaxSheetBytes = 2u << 20;

// The row type picks the parser at compile time. The branches return vectors of different types,
// so a plain if would not compile.
template <class Row>
std::vector<Row> SheetRows(const std::string& text, const std::string& file) {
    constexpr auto parse = TableImport::ParseType::TAB_DELIMITED;
    constexpr auto naming = TableImport::FieldNamingPolicy::NONE;
    if constexpr (TableTraits<Row>::kind == Vexor53::TableKind::Stage) {
        return TableImport::StageRows(text, parse, naming, file);
    } else if constexpr (TableTraits<Row>::kind == Vexor53::TableKind::Character) {
        return TableImport::CharacterRows(text, parse, naming, file);
    } else {
        return TableImport::BuffRows(text, parse, naming, file);
    }
}

// The sheet of the folder, or the built-in table when the folder has none.
template <class Row, class Asset>
std::shared_ptr<const Asset> SheetOrShipped(const std::filesystem::path& dir, const Asset& shipped,
                                            std::vector<std::string>& problems) {
    const std::filesystem::path path = dir / TableTraits<Row>::sheetFile;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::make_shared<Asset>(shipped);
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before the text is read into memory. The limit is 2,097,152 bytes, and a
    // sheet of exactly that size still passes.
    if (ec || size > kMaxSheetBytes) {
        problems.push_back(path.string() + (ec ? ": cannot be read" : ": too large for a table"));
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has the fail bit set without the end-of-file bit, and is
    // reported here instead of being parsed as empty text.
    if (!in && !in.eof()) {
        problems.push_back(path.string() + ": cannot be read");
        return nullptr;
    }
    try {
        auto asset = std::make_shared<Asset>(shipped);
        asset->Build(SheetRows<Row>(TableImport::WithoutByteOrderMark(text), path.string()));
        return asset;
    } catch (const TableImportError& e) {
        // The problems are added one by one, so those of several sheets end up in one flat list.
        problems.insert(problems.end(), e.problems().begin(), e.problems().end());
    } catch (const std::exception& e) {
        problems.push_back(path.string() + ": " + e.what());
    }
    return nullptr;
}
}  // namespace

ReportTables ReportTables::Shipped() {
    ReportTables t;
    t.label_ = "shipped tables";
    t.stages_ = std::make_shared<Vexor53::TableStageAsset>(Vexor53::ShippedTableStageAsset());
    t.characters_ = std::make_shared<Vexor53::TableCharacterAsset>(Vexor53::ShippedTableCharacterAsset());
    t.buffs_ = std::make_shared<Vexor53::TableBuffAsset>(Vexor53::ShippedTableBuffAsset());
    return t;
}

ReportTables ReportTables::FromDir(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) throw TableImportError({dir + ": not a folder of table sheets"});
    std::vector<std::string> problems;
    ReportTables t;
    t.label_ = dir;
    t.stages_ = SheetOrShipped<Vexor53::TableStageJson>(dir, Vexor53::ShippedTableStageAsset(), problems);
    t.characters_ =
        SheetOrShipped<Vexor53::TableCharacterJson>(dir, Vexor53::ShippedTableCharacterAsset(), problems);
    t.buffs_ = SheetOrShipped<Vexor53::TableBuffJson>(dir, Vexor53::ShippedTableBuffAsset(), problems);
    // A bad sheet leaves its table null, but the other sheets are still read, so one exception
    // tells the designer about all three. It also keeps the half-filled object from reaching a
    // caller.
    if (!problems.empty()) throw TableImportError(problems);
    return t;
}

int ReportTables::FinalBuffLevel() const {
    const auto& rows = buffs_->GetDataArray();
    // Takes the last row as the highest level, so the buff rows must be in ascending order. With
    // no rows the answer is 0, which leaves BuffCases with nothing to list.
    return rows.empty() ? 0 : rows.back().BUFF_INDEX;
}

ProfileRules::Tables ReportTables::ProfileTables() const {
    ProfileRules::Tables t;
    t.characterCount = static_cast<int>(characters_->GetDataArray().size());
    t.finalBuffLevel = FinalBuffLevel();
    for (const auto& row : characters_->GetDataArray())
        if (row.PRICE_TYPE == static_cast<int>(ePriceType::Free)) t.freeCharacters.push_back(row.CHARACTER_INDEX);
    return t;
}

void ReportTables::Apply(RunRequest& request) const {
    // The request gets bare pointers and no share in ownership, so these tables must outlive every
    // run made from it.
    request.stageAsset = stages_.get();
    request.characterAsset = characters_.get();
    request.buffAsset = buffs_.get();
}
