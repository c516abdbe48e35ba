/*
 * Delivers each log line to as many as three places: the calling thread's capture list, stderr and
 * a file. Stderr and the file have separate level thresholds. The stderr settings are atomics read
 * without a lock, while the file and its level are shared under one mutex.
 */
#include "platform/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {
std::atomic<int> g_stderrLevel{static_cast<int>(LogLevel::Warning)};
std::mutex g_fileMutex;
std::FILE* g_file = nullptr;
int g_fileLevel = static_cast<int>(LogLevel::Info);
// Borrowed from the caller and used without a lock; the vector must outlive the capture.
thread_local std::vector<std::string>* t_capture = nullptr;
std::atomic<Log::TextFilter> g_stderrFilter{nullptr};
const char* Name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        default: return "";
    }
}
}  // namespace

// Captured lines skip the level test and carry no level prefix.
void Log::Write(LogLevel level, const std::string& line) {
    if (t_capture) t_capture->push_back(line);
    if (static_cast<int>(level) >= g_stderrLevel.load(std::memory_order_relaxed))
        WriteStderr(std::string("[") + Name(level) + "] " + line);
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (g_file && static_cast<int>(level) >= g_fileLevel) {
        std::fprintf(g_file, "[%s] %s\n", Name(level), line.c_str());
        // Flushed per line so that text does not sit in the stdio buffer if the process dies.
        std::fflush(g_file);
    }
}

void Log::SetStderrLevel(LogLevel level) { g_stderrLevel = static_cast<int>(level); }

void Log::SetStderrFilter(TextFilter filter) { g_stderrFilter = filter; }

void Log::WriteStderr(const std::string& line) {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes the filter.
    const TextFilter filter = g_stderrFilter.load(std::memory_order_relaxed);
    const std::string shown = filter ? filter(line) : line;
    std::fprintf(stderr, "%s\n", shown.c_str());
}

bool Log::SetFile(const std::string& path, LogLevel level) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    // The old file is closed before the new one is opened, so a failed open leaves file logging
    // off.
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    if (path.empty()) return true;
    // A log names the player's files and progress: it is theirs alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    g_file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    // A failed fdopen leaves the descriptor open, and nothing else would close it.
    if (fd >= 0 && !g_file) ::close(fd);
    g_fileLevel = static_cast<int>(level);
    return g_file != nullptr;
}

void Log::Capture(std::vector<std::string>* lines) { t_capture = lines; }

}  // namespace eng
