#pragma once
// A map keyed by floor number, stored densely: the slot of floor f is index f. Floors are
// small non-negative integers that grow one by one as the road is generated, so lookups,
// inserts and erases cost the same at floor 10 and at floor 10,000, and clearing keeps the
// storage for the next stage. The present floors are also kept in a compact list (in no
// particular order) for walks over what is shown.
#include <cstdint>
#include <vector>

template <class T>
class FloorMap {
public:
    bool Contains(int floor) const {
        return floor >= 0 && floor < static_cast<int>(where_.size()) && where_[static_cast<size_t>(floor)] >= 0;
    }
    T* Find(int floor) { return Contains(floor) ? &values_[static_cast<size_t>(floor)] : nullptr; }
    const T* Find(int floor) const { return Contains(floor) ? &values_[static_cast<size_t>(floor)] : nullptr; }

    // Adds or replaces the value of a floor; negative floors are refused.
    bool Set(int floor, const T& value) {
        if (floor < 0) return false;
        const size_t f = static_cast<size_t>(floor);
        if (f >= where_.size()) {
            where_.resize(f + 1, -1);
            values_.resize(f + 1);
        }
        if (where_[f] < 0) {
            where_[f] = static_cast<int32_t>(floors_.size());
            floors_.push_back(floor);
        }
        values_[f] = value;
        return true;
    }

    bool Erase(int floor) {
        if (!Contains(floor)) return false;
        const size_t f = static_cast<size_t>(floor);
        const int32_t at = where_[f];
        const int last = floors_.back();
        floors_[static_cast<size_t>(at)] = last;
        where_[static_cast<size_t>(last)] = at;
        floors_.pop_back();
        where_[f] = -1;
        values_[f] = T{};
        return true;
    }

    void Clear() {
        for (int floor : floors_) {
            where_[static_cast<size_t>(floor)] = -1;
            values_[static_cast<size_t>(floor)] = T{};
        }
        floors_.clear();
    }

    void Reserve(int floors) {
        if (floors <= 0) return;
        where_.reserve(static_cast<size_t>(floors));
        values_.reserve(static_cast<size_t>(floors));
        floors_.reserve(static_cast<size_t>(floors));
    }

    int Count() const { return static_cast<int>(floors_.size()); }
    bool Empty() const { return floors_.empty(); }
    // The present floors, in no particular order; invalidated by Set of a new floor and by Erase.
    const std::vector<int>& Floors() const { return floors_; }

private:
    std::vector<T> values_;
    std::vector<int32_t> where_;  // index into floors_, or -1
    std::vector<int> floors_;
};
