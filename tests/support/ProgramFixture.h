#pragma once
// The built program run as a user runs it, for tests of its command line: each test gets a
// fresh folder of its own (removed afterwards, even where a case took its permissions away),
// and Program() runs the binary in a shell with every argument quoted, stdin empty and both
// output streams captured.
//
//   class MyCli : public ProgramFixture {
//   protected:
//       MyCli() : ProgramFixture("stairhop_my_cli") {}
//   };
//   TEST_F(MyCli, Works) { EXPECT_EQ(Program({"--help"}).exitCode, 0); }
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;  // 128 + the signal when the program was killed
    std::string out, err;
};

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& text);
// The text as one single-quoted shell word.
std::string ShellQuoted(const std::string& text);

class ProgramFixture : public testing::Test {
protected:
    // The folder is named after the prefix, the process and the test.
    explicit ProgramFixture(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}
    void SetUp() override;
    void TearDown() override;

    // Runs the program; `prefix` goes before it on the shell line (limits, another user).
    ProgramRun Program(const std::vector<std::string>& args, const std::string& prefix = "") const;
    // Writes a file into the folder and returns its path.
    std::filesystem::path File(const std::string& name, const std::string& text) const;

public:
    std::filesystem::path dir;

private:
    std::string folderPrefix_;
};
