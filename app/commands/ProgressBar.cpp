/*
 * Draws a bar that overwrites its own line by means of a carriage return and wipes it when
 * finished or destroyed.
 */
#include "app/commands/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>

ProgressBar::ProgressBar(std::ostream& out, std::string label, size_t total, bool enabled)
    : out_(out), label_(std::move(label)), total_(total), enabled_(enabled) {}

ProgressBar::~ProgressBar() { Finish(); }

std::string ProgressBar::Render(const std::string& label, size_t done, size_t total, int width) {
    done = std::min(done, total);
    // Integer division rounds down, so the bar fills up only at the end: 7 of 20 at width 30 fills
    // 10 cells and shows 35%. A total of zero counts as complete, which avoids dividing by it.
    const size_t filled = total == 0 ? static_cast<size_t>(width) : done * static_cast<size_t>(width) / total;
    const size_t percent = total == 0 ? 100 : done * 100 / total;
    std::string s = label + " [";
    s.append(filled, '#');
    s.append(static_cast<size_t>(width) - filled, '.');
    s += "] " + std::to_string(percent) + "% " + std::to_string(done) + "/" + std::to_string(total);
    return s;
}

void ProgressBar::Update(size_t done) {
    if (!enabled_) return;
    // Redraw only when the percentage moves, so thousands of short jobs do not flood the terminal.
    const size_t percent = total_ == 0 ? 100 : std::min(done, total_) * 100 / total_;
    // drawn_ lets the first call through at 0%, which equals the initial shownPercent_.
    if (drawn_ && percent == shownPercent_) return;
    shownPercent_ = percent;
    out_ << '\r' << Render(label_, done, total_) << std::flush;
    drawn_ = true;
}

void ProgressBar::Finish() {
    // Makes a repeated call do nothing, such as the destructor's after an explicit Finish.
    if (!drawn_) return;
    out_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }
