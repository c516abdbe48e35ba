// Sheet text into JSON: any bytes either convert, and then the result is JSON the mapper
// reads, or are refused with a mapping error.
#include <cstdint>
#include <string>

#include "data/JsonHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    using VexorLab::JsonHelper;
    try {
        const std::string json = JsonHelper::ParseTabDelimited(text);
        if (json.size() < 2 || json.front() != '[' || json.back() != ']') __builtin_trap();
        for (auto policy : {JsonHelper::FieldNamingPolicy::SNAKE_TO_CAMEL, JsonHelper::FieldNamingPolicy::CAMEL_TO_SNAKE_UPPER})
            JsonHelper::MapperText(text, JsonHelper::ParseType::TAB_DELIMITED, policy);
    } catch (const eng::JsonMappingError&) {
    }
    JsonHelper::SplitSheet(text);
    return 0;
}
