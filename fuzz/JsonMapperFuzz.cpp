// JSON text onto the table records, as the data assets load it: a mapping error is the only
// way to refuse.
#include <cstdint>
#include <string>

#include "data/JsonHelper.h"
#include "data/TableBuff.h"
#include "data/TableCharacter.h"
#include "data/TableStage.h"
#include "platform/Log.h"

namespace {
template <class Row>
void Map(const std::string& text) {
    try {
        const auto rows = VexorLab::JsonHelper::FromJson<Row>(text);
        VexorLab::JsonHelper::ToJson(rows);
    } catch (const eng::JsonMappingError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Log::SetStderrLevel(eng::LogLevel::Off);
    Map<Vexor53::TableStageJson>(text);
    Map<Vexor53::TableCharacterJson>(text);
    Map<Vexor53::TableBuffJson>(text);
    return 0;
}
