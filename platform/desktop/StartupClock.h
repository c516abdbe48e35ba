#pragma once
// Wall time since the program began, for the start-up figures of `play --stats`. The clock
// starts when the program's static objects are made, after the dynamic loader has mapped
// every library; what the loader costs before that is measured from outside the process.
#include <string>
#include <utility>
#include <vector>

namespace eng::desktop {

double MsSinceProgramStart();

// Named moments of the start-up, in the order they happened.
class StartupMarks {
public:
    void Mark(std::string name) { marks_.emplace_back(std::move(name), MsSinceProgramStart()); }
    const std::vector<std::pair<std::string, double>>& marks() const { return marks_; }

private:
    std::vector<std::pair<std::string, double>> marks_;
};

}  // namespace eng::desktop
