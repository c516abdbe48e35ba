/*
 * Builds ids whose hash is computed once, from the number or the text's bytes, so that comparisons
 * can reject most mismatches early. Short texts are copied in; longer ones point into a shared,
 * locked table.
 */
#include "platform/tween/TweenId.h"

#include <cstring>
#include <mutex>
#include <set>

namespace eng {

namespace {

uint32_t HashText(std::string_view text) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Each step is reversible, so different integers never share a hash.
uint32_t HashInt(int32_t v) {
    uint32_t x = static_cast<uint32_t>(v);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Entries are never erased, so the returned pointer stays valid after the lock is released.
const std::string* SharedText(std::string_view text) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> texts;  // nodes never move
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return &*it;
}

}  // namespace

TweenId::TweenId(int value) : kind_(Kind::Int), hash_(HashInt(value)) { data_.number = value; }

TweenId::TweenId(std::string_view text) : kind_(Kind::Text), hash_(HashText(text)) {
    if (text.size() <= kInlineText) {
        length_ = static_cast<uint8_t>(text.size());
        // An empty view may hold a null pointer, which memcpy must not get.
        if (!text.empty()) std::memcpy(data_.chars, text.data(), text.size());
    } else {
        shared_ = true;
        data_.sharedText = SharedText(text);
    }
}

std::string_view TweenId::text() const {
    if (kind_ != Kind::Text) return {};
    // Tested first, as length_ stays 0 for shared texts. An inline view is valid only as long as
    // this id.
    if (shared_) return *data_.sharedText;
    return std::string_view(data_.chars, length_);
}

std::string TweenId::ToString() const {
    if (kind_ == Kind::Int) return std::to_string(data_.number);
    return std::string(text());
}

}  // namespace eng
