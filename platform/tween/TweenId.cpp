/*
 * Builds ids from a number or a text and hashes them once here, so that comparing two ids can
 * reject most mismatches without reading the text.
 */
#include "platform/tween/TweenId.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/BitHash.h"

namespace eng {

namespace {

// No entry is ever erased, so the pointer stays valid after the lock is released.
const std::string* SharedText(std::string_view text) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> texts;  // nodes never move
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return &*it;
}

}  // namespace

TweenId::TweenId(int value) : kind_(Kind::Int), hash_(MixBits(static_cast<uint32_t>(value))) { data_.number = value; }

TweenId::TweenId(std::string_view text) : kind_(Kind::Text), hash_(TextHash(text)) {
    // 47 bytes still fit inline, 48 go to the shared table.
    if (text.size() <= kInlineText) {
        length_ = static_cast<uint8_t>(text.size());
        // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
        if (!text.empty()) std::memcpy(data_.chars, text.data(), text.size());
    } else {
        shared_ = true;
        data_.sharedText = SharedText(text);
    }
}

std::string_view TweenId::text() const {
    if (kind_ != Kind::Text) return {};
    if (shared_) return *data_.sharedText;
    // This view points into the id itself, so it must not outlive it.
    return std::string_view(data_.chars, length_);
}

std::string TweenId::ToString() const {
    if (kind_ == Kind::Int) return std::to_string(data_.number);
    return std::string(text());
}

}  // namespace eng
