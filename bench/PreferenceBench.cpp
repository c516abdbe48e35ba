/*
 * Measures reads and writes of a preference store kept in a file. Each benchmark makes its own
 * store in a fresh temporary directory, checks Usable before touching it, and loses store and
 * directory together when it ends.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/PreferenceStore.h"

namespace {

// A file-backed store in a directory of its own, removed with it.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable buffer; `dir_` stays
        // empty if it fails, which Usable checks.
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        store_ = eng::PreferenceStore::OpenFile(dir_ + "/prefs.db", &message_);
    }
    ~BenchStore() {
        // The store goes first, so that it is gone before its file is removed.
        store_.reset();
        // With an error code remove_all reports a failure instead of throwing, which must not
        // happen in a destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    // False (and the benchmark skipped with the reason) unless the store is on disk.
    bool Usable(benchmark::State& state) {
        if (!dir_.empty() && message_.empty() && !store_->path().empty()) return true;
        state.SkipWithError(("no file-backed store: " + message_).c_str());
        return false;
    }
    eng::PreferenceStore& operator*() { return *store_; }

private:
    std::string dir_;
    std::string message_;
    std::unique_ptr<eng::PreferenceStore> store_;
};

void BM_PreferenceGetIntHit(benchmark::State& state) {
    BenchStore store;
    if (!store.Usable(state)) return;
    // Forty other keys keep the measured lookup from running on a store with a single entry.
    for (int i = 0; i < 40; ++i) (*store).SetInt("s22key" + std::to_string(i), i);
    (*store).SetInt("s22gold", 1250);
    const std::string key = "s22gold";
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt(key, 0));
}
BENCHMARK(BM_PreferenceGetIntHit);

void BM_PreferenceSetIntFile(benchmark::State& state) {
    BenchStore store;
    if (!store.Usable(state)) return;
    const std::string key = "s22gold";
    int value = 0;
    for (auto _ : state) (*store).SetInt(key, ++value);
    // `value` equals the number of writes made, so reading it back shows that the last one was
    // kept.
    if ((*store).GetInt(key) != value) state.SkipWithError("last write not kept");
}
BENCHMARK(BM_PreferenceSetIntFile);

void BM_PreferenceSetStringFile(benchmark::State& state) {
    BenchStore store;
    if (!store.Usable(state)) return;
    const std::string key = "s22characterInven";
    std::string value = "1";
    for (auto _ : state) {
        // Steps the digit from 1 up to 9 and then back to 0, so each write differs from the one
        // before while the length stays at one character.
        value.back() = static_cast<char>('0' + (value.back() - '0' + 1) % 10);
        (*store).SetString(key, value);
    }
}
BENCHMARK(BM_PreferenceSetStringFile);

}  // namespace
