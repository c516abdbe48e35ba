#pragma once
// Work a desktop does on threads beside the frame, for a page that has none: it waits here
// and the page's loop runs it in slices after each frame is drawn, oldest first, until a
// few milliseconds are spent, so no frame carries a whole screen's art or a burst of
// writes. A piece belongs to an owner that drops what it queued when it goes away.
// Nothing on a desktop queues here.
#include <cstddef>
#include <deque>
#include <functional>

namespace eng {

class SliceQueue {
public:
    using Piece = std::function<void()>;
    using Clock = std::function<double()>;  // milliseconds, any origin

    static void Add(const void* owner, Piece piece);
    // Runs pieces until none is left or budgetMs has passed since the call; at least one,
    // so a piece longer than the budget still gets its turn. Returns how many ran.
    static size_t Run(double budgetMs, const Clock& nowMs);
    // Runs every piece (the page is being left, or a caller must have the results now).
    static size_t RunAll();
    static void Drop(const void* owner);
    static size_t waiting();

private:
    struct Queued {
        const void* owner;
        Piece piece;
    };
    static std::deque<Queued>& Pieces();
    static bool RunOne();
};

}  // namespace eng
