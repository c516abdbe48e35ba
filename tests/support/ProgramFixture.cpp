/*
 * Runs the built binary through the shell inside a per-test folder and hands back its exit code
 * and output. SetUp fills dir, which File and Program both write under, so it has to come first.
 * Program sends the two streams to files named out and err in that folder, replacing whatever an
 * earlier run or a test left under those names.
 */
#include "tests/support/ProgramFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the word, adds an
    // escaped quote and reopens: a'b becomes 'a'\''b'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void ProgramFixture::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (folderPrefix_ + "_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void ProgramFixture::TearDown() {
    std::error_code ec;
    // Rights are restored before increment() descends, so a locked folder can be entered and
    // emptied.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

ProgramRun ProgramFixture::Program(const std::vector<std::string>& args, const std::string& prefix) const {
    std::string command = prefix + ShellQuoted(STAIRHOP_BINARY);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    command += " </dev/null >" + ShellQuoted((dir / "out").string()) + " 2>" + ShellQuoted((dir / "err").string());
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(dir / "out");
    run.err = ReadAll(dir / "err");
    return run;
}

fs::path ProgramFixture::File(const std::string& name, const std::string& text) const {
    WriteAll(dir / name, text);
    return dir / name;
}
