/*
 * Runs one input through a parser, a store or the command line and reduces the outcome to a pass
 * or a failure. Targets that expect refusals catch only the error type meant for them and demand a
 * reason in it, so a different exception still escapes to the caller. Accepted input is then
 * checked further where there is something to compare, such as the shape of the JSON or a second
 * read of written text. The targets keep little between calls: the shipped tables, loaded once,
 * and the scratch folder's name, which the exit handler needs.
 */
#include "fuzz/FuzzEntries.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Cli.h"
#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"
#include "data/JsonHelper.h"
#include "data/ProfileRules.h"
#include "data/TableBuff.h"
#include "data/TableCharacter.h"
#include "data/TableImport.h"
#include "data/TableStage.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace fuzz {

namespace {

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Writes the rows back and discards the text, so output of whatever the mapper accepted is
// exercised too. A refusal counts as a pass as long as it carries a reason.
template <class Row>
bool MapRows(const std::string& text) {
    try {
        const auto rows = VexorLab::JsonHelper::FromJson<Row>(text);
        VexorLab::JsonHelper::ToJson(rows);
    } catch (const eng::JsonMappingError& e) {
        return !e.reason().empty();
    }
    return true;
}

}  // namespace

bool SheetText(const uint8_t* data, size_t size) {
    using VexorLab::JsonHelper;
    const std::string text = Text(data, size);
    try {
        const std::string json = JsonHelper::ParseTabDelimited(text);
        // The length test comes first because front() and back() are undefined on an empty string;
        // "[]" is the shortest text that passes.
        if (json.size() < 2 || json.front() != '[' || json.back() != ']') return false;
        // The allowance covers short sheets: for empty text the product is 0 and the allowance
        // alone is the limit.
        if (json.size() > JsonHelper::kMaxJsonGrowth * text.size() + JsonHelper::kJsonAllowance) return false;
        // The key rewrites run on the one converted text: converting the sheet again for
        // each of them cost most of the time per input and reached no other code.
        JsonHelper::SnakeToCamel(json);
        JsonHelper::CamelToSnakeLower(json);
        JsonHelper::CamelToSnakeUpper(json);
        // The mapper's path: the sheet's checks, the conversion and the wrapping.
        JsonHelper::MapperText(text, JsonHelper::ParseType::TAB_DELIMITED, JsonHelper::FieldNamingPolicy::NONE);
    } catch (const eng::JsonMappingError& e) {
        return !e.reason().empty();
    }
    return true;
}

bool JsonMapper(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);
    eng::Log::SetStderrLevel(eng::LogLevel::Off);
    // A refusal with a reason is true, so the same text normally reaches all three record types;
    // the chain stops at the first broken promise.
    return MapRows<Vexor53::TableStageJson>(text) && MapRows<Vexor53::TableCharacterJson>(text) &&
           MapRows<Vexor53::TableBuffJson>(text);
}

bool TableImport(const uint8_t* data, size_t size) {
    // Without a first byte there is no pick to read, and size - 1 below would wrap around.
    if (size == 0) return true;
    using Vexor53::TableImport;
    const uint8_t pick = data[0];
    const std::string text = Text(data + 1, size - 1);
    // The three divisions give 3 * 2 * 4 = 24 combinations, one for each pick from 0 to 23,
    // repeating after that. Pick 10 gives kind 1, JSON (10 / 3 = 3, odd) and policy 1 (10 / 6 =
    // 1). Saved cases depend on this mapping, so changing it changes what they test.
    const auto kind = static_cast<Vexor53::TableKind>(pick % 3);
    const auto parse = (pick / 3) % 2 == 0 ? TableImport::ParseType::TAB_DELIMITED : TableImport::ParseType::JSON;
    const auto policy = static_cast<TableImport::FieldNamingPolicy>((pick / 6) % 4);
    try {
        TableImport::AssetText(kind, text, parse, policy, "fuzz.txt");
    } catch (const Vexor53::TableImportError& e) {
        return !e.problems().empty();
    }
    return true;
}

bool StoredValues(const uint8_t* data, size_t size, const std::string& dir) {
    namespace fs = std::filesystem;
    const std::string path = dir + "/prefs.db";
    std::error_code ec;
    // Files left by the previous input must not influence this one. Everything in dir is deleted,
    // so it has to be a folder used for nothing else.
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    {
        // The inner block closes the stream, which flushes the bytes before the store opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Built on the first call and reused, so later inputs do not pay for loading the tables.
    static const ProfileRules::Tables tables = ProfileRules::ShippedTables();
    // Read comes first so that it meets the supplied bytes before SetInt can change the file.
    for (auto access : {eng::PreferenceStore::Access::Read, eng::PreferenceStore::Access::Write}) {
        std::string message;
        auto store = eng::PreferenceStore::OpenFile(path, &message, access);
        ProfileRules::Problems(*store, tables);
        ProfileRules::Summary(*store, tables);
        for (const auto& e : store->All())
            ProfileRules::Resolve(e.key, e.isInt ? std::to_string(e.intValue) : e.textValue, *store, tables);
        if (access == eng::PreferenceStore::Access::Write) {
            // A writable store keeps what it is given; one that cannot save says why.
            const bool saved = store->SetInt("s22gold", 1);
            // The fallback -1 differs from the stored 1, so a lost key cannot pass as a kept one.
            if (saved && store->GetInt("s22gold", -1) != 1) return false;
            if (!saved && store->LastWriteError().empty()) return false;
        }
    }
    return true;
}

bool CommandLine(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"stairhop"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        // Each NUL ends an argument and the rest forms the last one: "a", NUL, "b" gives stairhop,
        // a, b. A trailing NUL or empty input therefore adds an empty argument.
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    // The limit counts the program name, so at most 23 arguments from the input are run; longer
    // lists pass untested.
    if (args.size() > 24) return true;
    GameBackend backend;
    backend.make = [](const RunRequest&, std::string*) { return std::unique_ptr<HeadlessGame>(); };
    backend.stageCount = [] { return 30; };
    std::ostringstream out, err;
    const int rc = cli::Run(args, backend, out, err);
    // Only exit codes 0 to 2 are accepted; a different code fails the input.
    return rc >= 0 && rc <= 2;
}

namespace {
// Kept at namespace scope because an atexit handler takes no arguments.
std::string g_scratch;

void RemoveScratch() {
    // The error_code overloads matter here: an exception leaving an exit handler would terminate
    // the process.
    std::error_code ec;
    // A target may have moved into the folder; leave it first so it can go.
    std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
    std::filesystem::remove_all(g_scratch, ec);
}
}  // namespace

std::string ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stairhop-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    g_scratch = pattern;
    std::atexit(RemoveScratch);
    return pattern;
}

bool ReplayReader(const uint8_t* data, size_t size) {
    std::string error;
    const auto replay = ReadReplay(Text(data, size), &error);
    if (!replay) return !error.empty();
    // The written text is the canonical form: reading and writing it again changes nothing.
    const std::string written = WriteReplay(*replay);
    const auto again = ReadReplay(written, &error);
    // Equal text alone would miss data that the writer drops both times, so events and checkpoints
    // are also compared with the first reading.
    return again && WriteReplay(*again) == written && again->events == replay->events &&
           again->checkpoints == replay->checkpoints;
}

}  // namespace fuzz
