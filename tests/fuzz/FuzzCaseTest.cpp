// Every input a fuzz target once crashed on (or that stands for such a class of fault) is
// kept in tests/fuzz-cases/<target>/ and replayed here through the target's own code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "fuzz/FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

// Goes up from the asset folder to its sibling tests folder, so the two must stay side by side.
// Below it the folder names must equal the names in the target table.
const fs::path kCases = fs::path(STAIRHOP_ASSET_DIR) / ".." / "tests" / "fuzz-cases";

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X's in place, hence the mutable string. On failure path_
        // stays empty, which the test checks before it runs a case.
        std::string pattern = (fs::temp_directory_path() / "stairhop-fuzz-case-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        // The error_code overload reports a failed removal without throwing, as a throw from a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Points the profile at the scratch folder and works there, for the command-line cases.
class InScratch {
public:
    explicit InScratch(const std::string& dir) : cwd_(fs::current_path()) {
        if (const char* p = std::getenv("STAIRHOP_PROFILE")) profile_ = p;
        ::setenv("STAIRHOP_PROFILE", dir.c_str(), 1);
        fs::current_path(dir);
    }
    ~InScratch() {
        fs::current_path(cwd_);
        if (profile_) {
            ::setenv("STAIRHOP_PROFILE", profile_->c_str(), 1);
        } else {
            ::unsetenv("STAIRHOP_PROFILE");
        }
    }

private:
    fs::path cwd_;
    // Empty optional means the variable was not set, so the destructor unsets it again; a variable
    // set to an empty text is restored as such.
    std::optional<std::string> profile_;
};

TEST(FuzzCases, EverySavedCaseIsHandled) {
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string scratchPath = scratch.path();
    const std::pair<const char*, std::function<bool(const uint8_t*, size_t)>> targets[] = {
        {"SheetTextFuzz", fuzz::SheetText},
        {"JsonMapperFuzz", fuzz::JsonMapper},
        {"TableImportFuzz", fuzz::TableImport},
        {"StoredValuesFuzz", [&](const uint8_t* d, size_t n) { return fuzz::StoredValues(d, n, scratchPath); }},
        {"CommandLineFuzz",
         [&](const uint8_t* d, size_t n) {
             // Built for one case and destroyed on return, so the working folder and
             // STAIRHOP_PROFILE are back before the next input is read.
             InScratch in(scratchPath);
             return fuzz::CommandLine(d, n);
         }},
        {"ReplayReaderFuzz", fuzz::ReplayReader},
    };
    int replayed = 0;
    for (const auto& [target, entry] : targets) {
        const fs::path dir = kCases / target;
        // Stops the test here, because directory_iterator would throw on a missing folder.
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& file : fs::directory_iterator(dir)) {
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                << target << ": " << file.path().filename();
            ++replayed;
        }
    }
    // A folder without files passes the loop unnoticed; this lower bound on the sum over the
    // targets catches a set of cases that has gone missing.
    EXPECT_GE(replayed, 5);
}

}  // namespace
