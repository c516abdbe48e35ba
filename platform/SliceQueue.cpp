#include "platform/SliceQueue.h"

#include <algorithm>
#include <utility>

namespace eng {

std::deque<SliceQueue::Queued>& SliceQueue::Pieces() {
    // Never destroyed: owners that outlive the process's statics still drop their pieces.
    static auto* pieces = new std::deque<Queued>;
    return *pieces;
}

void SliceQueue::Add(const void* owner, Piece piece) { Pieces().push_back({owner, std::move(piece)}); }

bool SliceQueue::RunOne() {
    std::deque<Queued>& pieces = Pieces();
    if (pieces.empty()) return false;
    // Taken out first: a piece may queue more behind itself.
    Piece piece = std::move(pieces.front().piece);
    pieces.pop_front();
    piece();
    return true;
}

size_t SliceQueue::Run(double budgetMs, const Clock& nowMs) {
    const double start = nowMs();
    size_t ran = 0;
    while (RunOne()) {
        ++ran;
        if (nowMs() - start >= budgetMs) break;
    }
    return ran;
}

size_t SliceQueue::RunAll() {
    size_t ran = 0;
    while (RunOne()) ++ran;
    return ran;
}

void SliceQueue::Drop(const void* owner) {
    std::erase_if(Pieces(), [owner](const Queued& q) { return q.owner == owner; });
}

size_t SliceQueue::waiting() { return Pieces().size(); }

}  // namespace eng
