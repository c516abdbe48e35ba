#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A path in the test temp folder that belongs to this process, removed with whatever the
// test made there when the test program exits. Suites of several checkouts run on one
// machine at once: under a fixed name one suite's files are rewritten or removed while
// another's test reads them. The suffix (an extension) stays last.
inline std::string TempPath(std::string_view name, std::string_view suffix = "") {
    static std::vector<std::string> made;
    static const bool removedAtExit = [] {
        std::atexit([] {
            for (const std::string& path : made) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        });
        return true;
    }();
    (void)removedAtExit;
    made.push_back(::testing::TempDir() + "/" + std::string(name) + "_" + std::to_string(::getpid()) + std::string(suffix));
    return made.back();
}
