#pragma once
// A one-line progress bar for long commands, redrawn in place. It draws only when told the
// stream is a terminal, so logs and pipes never receive control characters.
#include <cstddef>
#include <iosfwd>
#include <string>

class ProgressBar {
public:
    ProgressBar(std::ostream& out, std::string label, size_t total, bool enabled);
    ~ProgressBar();
    void Update(size_t done);
    // Clears the line.
    void Finish();

    // The text drawn for `done` of `total`, without the carriage return.
    static std::string Render(const std::string& label, size_t done, size_t total, int width = 30);

private:
    std::ostream& out_;
    std::string label_;
    size_t total_;
    bool enabled_;
    bool drawn_ = false;
    size_t shownPercent_ = 0;
};

// True when the standard error stream is a terminal.
bool StderrIsTerminal();
