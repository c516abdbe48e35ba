#pragma once
// The log: levelled lines to stderr (Warning and above by default) and, when asked, to a
// file. Tests can capture the lines of their thread.
#include <string>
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
    // Appends every line at or above level to the file; an empty path stops it.
    static bool SetFile(const std::string& path, LogLevel level = LogLevel::Info);
    // Every line written on this thread is also appended to *lines (nullptr stops it).
    static void Capture(std::vector<std::string>* lines);
};

}  // namespace eng
