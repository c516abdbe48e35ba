#pragma once
// The log: levelled lines to stderr (Warning and above by default) and, when asked, to a
// file. Tests can capture the lines of their thread.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
public:
    static void Debug(const std::string& line) { Write(LogLevel::Debug, line); }
    static void Info(const std::string& line) { Write(LogLevel::Info, line); }
    static void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
    static void Error(const std::string& line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, const std::string& line);

    static void SetStderrLevel(LogLevel level);
    // Lines reach stderr through this filter when one is set: log lines carry outside text
    // (paths, file contents, titles, links) that must not drive a terminal. The program sets
    // its terminal filter here; the file and captured lines keep the exact text.
    using TextFilter = std::string (*)(std::string_view);
    static void SetStderrFilter(TextFilter filter);
    // One line (without its line feed) to stderr through the filter, for messages that are
    // not log lines.
    static void WriteStderr(const std::string& line);
    // Appends every line at or above level to the file; an empty path stops it.
    static bool SetFile(const std::string& path, LogLevel level = LogLevel::Info);
    // Every line written on this thread is also appended to *lines (nullptr stops it).
    static void Capture(std::vector<std::string>* lines);
};

}  // namespace eng
