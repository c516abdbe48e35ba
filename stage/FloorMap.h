#pragma once
// A map keyed by floor number over a window of floors: slot f & (capacity - 1) of a
// power-of-two ring holds floor f, and every present floor lies within `capacity` floors of
// the lowest one. The window follows the floors in use, so its storage is bounded by the
// span of floors present at once (the visible band), not by how high the road has grown;
// lookups, inserts and erases cost the same at floor 10 and at floor 1,000,000. Clearing
// keeps the storage for the next stage. The present floors are also kept in a compact list
// (in no particular order) for walks over what is shown.
#include <algorithm>
#include <cstdint>
#include <vector>

template <class T>
class FloorMap {
public:
    bool Contains(int floor) const {
        return floor >= low_ && floor - low_ < Capacity() && where_[Slot(floor)] >= 0;
    }
    T* Find(int floor) { return Contains(floor) ? &values_[Slot(floor)] : nullptr; }
    const T* Find(int floor) const { return Contains(floor) ? &values_[Slot(floor)] : nullptr; }

    // Adds or replaces the value of a floor; negative floors are refused.
    bool Set(int floor, const T& value) {
        if (floor < 0) return false;
        if (!Contains(floor)) {
            MakeRoom(floor);
            const size_t s = Slot(floor);
            where_[s] = static_cast<int32_t>(floors_.size());
            floors_.push_back(floor);
        }
        values_[Slot(floor)] = value;
        return true;
    }

    bool Erase(int floor) {
        if (!Contains(floor)) return false;
        const size_t s = Slot(floor);
        const int32_t at = where_[s];
        const int last = floors_.back();
        floors_[static_cast<size_t>(at)] = last;
        where_[Slot(last)] = at;
        floors_.pop_back();
        where_[s] = -1;
        values_[s] = T{};
        return true;
    }

    // Erases every floor below `floor`.
    void EraseBelow(int floor) {
        if (floor <= low_ || floors_.empty()) return;
        if (static_cast<int64_t>(floor) - low_ <= static_cast<int64_t>(floors_.size())) {
            for (int f = low_; f < floor; ++f) Erase(f);
        } else {
            for (size_t i = floors_.size(); i-- > 0;)
                if (i < floors_.size() && floors_[i] < floor) Erase(floors_[i]);
        }
        low_ = floor;
    }

    void Clear() {
        for (int floor : floors_) {
            where_[Slot(floor)] = -1;
            values_[Slot(floor)] = T{};
        }
        floors_.clear();
        low_ = 0;
    }

    // Room for a window of this many floors without growing.
    void Reserve(int floors) {
        if (floors <= Capacity()) return;
        Regrow(RoundUp(floors), low_);
        floors_.reserve(static_cast<size_t>(floors));
    }

    int Count() const { return static_cast<int>(floors_.size()); }
    bool Empty() const { return floors_.empty(); }
    // The present floors, in no particular order; invalidated by Set of a new floor and by Erase.
    const std::vector<int>& Floors() const { return floors_; }
    // Floors the window spans before it has to grow.
    int Capacity() const { return static_cast<int>(values_.size()); }

private:
    size_t Slot(int floor) const { return static_cast<size_t>(floor) & (values_.size() - 1); }
    static int RoundUp(int n) {
        int c = 64;
        while (c < n) c *= 2;
        return c;
    }

    // Moves the window (and grows it when the present floors and `floor` do not fit, or fill
    // more than half of it, so that moving stays rare) so that `floor` lies inside.
    void MakeRoom(int floor) {
        if (floors_.empty()) {
            if (Capacity() == 0) Regrow(RoundUp(1), floor);
            low_ = floor;
            return;
        }
        if (floor >= low_ && floor - low_ < Capacity()) return;
        const auto [lo, hi] = std::minmax_element(floors_.begin(), floors_.end());
        const int low = std::min(*lo, floor);
        const int64_t span = static_cast<int64_t>(std::max(*hi, floor)) - low + 1;
        if (span * 2 > Capacity()) {
            Regrow(RoundUp(static_cast<int>(std::min<int64_t>(span * 2, INT32_MAX / 2))), low);
        } else {
            low_ = low;
        }
    }

    void Regrow(int capacity, int low) {
        std::vector<T> values(static_cast<size_t>(capacity));
        std::vector<int32_t> where(static_cast<size_t>(capacity), -1);
        const size_t mask = static_cast<size_t>(capacity) - 1;
        for (size_t i = 0; i < floors_.size(); ++i) {
            const size_t s = static_cast<size_t>(floors_[i]) & mask;
            values[s] = values_[Slot(floors_[i])];
            where[s] = static_cast<int32_t>(i);
        }
        values_.swap(values);
        where_.swap(where);
        low_ = low;
    }

    std::vector<T> values_;
    std::vector<int32_t> where_;  // index into floors_, or -1
    std::vector<int> floors_;
    int low_ = 0;  // the window is [low_, low_ + capacity)
};
