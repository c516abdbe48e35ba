// The strict table import behind "stairhop table import": the first byte picks the table,
// the source format and the key rewrite; the rest is the file. A problem list is the only
// way to refuse.
#include <cstdint>
#include <string>

#include "data/TableImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    using Vexor53::TableImport;
    const uint8_t pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto kind = static_cast<Vexor53::TableKind>(pick % 3);
    const auto parse = (pick / 3) % 2 == 0 ? TableImport::ParseType::TAB_DELIMITED : TableImport::ParseType::JSON;
    const auto policy = static_cast<TableImport::FieldNamingPolicy>((pick / 6) % 4);
    try {
        TableImport::AssetText(kind, text, parse, policy, "fuzz.txt");
    } catch (const Vexor53::TableImportError& e) {
        if (e.problems().empty()) __builtin_trap();
    }
    return 0;
}
