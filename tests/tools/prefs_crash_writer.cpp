// Writes to a preference store without end so a test can kill it at any instant.
// Usage: prefs_crash_writer <path> <first index>
// Write i sets "k<i mod 50>" to i, then "s22text" to "단계 <i>", then prints "ack <i>" once
// both calls have returned. Exit code 2: bad arguments or the store did not open cleanly;
// 3: the store did not keep a value just written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/PreferenceStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <path> <first index>\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long long first = std::strtoll(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || first < 0) {
        std::fprintf(stderr, "prefs_crash_writer: first index must be a non-negative integer, got '%s'\n", argv[2]);
        return 2;
    }
    std::string message;
    auto store = eng::PreferenceStore::OpenFile(argv[1], &message);
    if (!message.empty() || store->path().empty()) {
        std::fprintf(stderr, "prefs_crash_writer: %s\n", message.c_str());
        return 2;
    }
    for (long long i = first;; ++i) {
        const int value = static_cast<int>(i);
        const std::string key = "k" + std::to_string(i % 50);
        const std::string text = "단계 " + std::to_string(i);
        store->SetInt(key, value);
        store->SetString("s22text", text);
        if (store->GetInt(key, -1) != value || store->GetString("s22text") != text) {
            std::fprintf(stderr, "prefs_crash_writer: write %lld did not reach the store\n", i);
            return 3;
        }
        std::printf("ack %lld\n", i);
        std::fflush(stdout);
    }
}
