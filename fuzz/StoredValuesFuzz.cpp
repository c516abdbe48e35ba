// The stored-value reader: the bytes are a preference file (as damaged or hand-edited as it
// may be) that the store opens for reading and for writing, and that the profile rules then
// describe. Nothing may throw or crash; a damaged file is moved aside, never lost.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/ProfileRules.h"
#include "platform/PreferenceStore.h"

namespace {
std::string Dir() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "stairhop-fuzz-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()));
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Dir();
    const std::string path = dir + "/prefs.db";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static const ProfileRules::Tables tables = ProfileRules::ShippedTables();
    for (auto access : {eng::PreferenceStore::Access::Read, eng::PreferenceStore::Access::Write}) {
        std::string message;
        auto store = eng::PreferenceStore::OpenFile(path, &message, access);
        ProfileRules::Problems(*store, tables);
        ProfileRules::Summary(*store, tables);
        for (const auto& e : store->All()) ProfileRules::Resolve(e.key, e.isInt ? std::to_string(e.intValue) : e.textValue, *store, tables);
        if (access == eng::PreferenceStore::Access::Write) store->SetInt("s22gold", 1);
    }
    return 0;
}
