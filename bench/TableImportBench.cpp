// Sheet text near the table commands' size cap (2 MiB): conversion to JSON, the strict
// import and the check of the rows must stay linear in the input, about a second in all.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "data/JsonHelper.h"
#include "data/TableImport.h"

namespace {

// The shipped stage sheet's type row and header, then copies of its first data row with
// increasing stage numbers, up to about `bytes`.
std::string StageSheet(size_t bytes) {
    std::ifstream in(std::string(STAIRHOP_ASSET_DIR) + "/tables/TableStage.tsv", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = 0;
    for (int line = 0; line < 3; ++line) end = shipped.find('\n', end) + 1;
    const size_t dataStart = shipped.rfind('\n', end - 2) + 1;
    const std::string row = shipped.substr(dataStart, end - dataStart);
    const std::string tail = row.substr(row.find('\t'));
    std::string text = shipped.substr(0, dataStart);
    for (int i = 1; text.size() < bytes; ++i) text += std::to_string(i) + tail;
    return text;
}

constexpr size_t kNearCap = (2u << 20) - 4096;

// One shipped sheet through what the SheetText fuzz target does with each input: the
// conversion, then the mapper text under each key rewrite (arg: the rewrite, 0 = none).
void BM_ShippedSheetToMapperText(benchmark::State& state) {
    std::ifstream in(std::string(STAIRHOP_ASSET_DIR) + "/tables/TableStage.tsv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto policy = static_cast<VexorLab::JsonHelper::FieldNamingPolicy>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VexorLab::JsonHelper::MapperText(text, VexorLab::JsonHelper::ParseType::TAB_DELIMITED, policy));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ShippedSheetToMapperText)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SheetTextToJsonNearCap(benchmark::State& state) {
    const std::string text = StageSheet(kNearCap);
    for (auto _ : state) benchmark::DoNotOptimize(VexorLab::JsonHelper::ParseTabDelimited(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SheetTextToJsonNearCap)->Unit(benchmark::kMillisecond);

void BM_TableImportNearCap(benchmark::State& state) {
    const std::string text = StageSheet(kNearCap);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vexor53::TableImport::AssetText(Vexor53::TableKind::Stage, text,
                                                                 Vexor53::TableImport::ParseType::TAB_DELIMITED,
                                                                 Vexor53::TableImport::FieldNamingPolicy::NONE,
                                                                 "bench.tsv"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TableImportNearCap)->Unit(benchmark::kMillisecond);

// Every row breaks rules (a repeated key, a negative time limit): the problems are collected
// in time proportional to the rows, then cut to the first fifty.
void BM_TableImportEveryRowFaultyNearCap(benchmark::State& state) {
    std::string text = StageSheet(kNearCap);
    const size_t header = text.find('\n', text.find('\n') + 1) + 1;
    std::string faulty = text.substr(0, header);
    for (size_t at = header; at < text.size();) {
        const size_t end = text.find('\n', at) + 1;
        std::string row = text.substr(at, end - at);
        row = "1" + row.substr(row.find('\t'));  // every row claims stage 1
        faulty += row;
        at = end;
    }
    for (auto _ : state) {
        try {
            Vexor53::TableImport::AssetText(Vexor53::TableKind::Stage, faulty,
                                            Vexor53::TableImport::ParseType::TAB_DELIMITED,
                                            Vexor53::TableImport::FieldNamingPolicy::NONE, "bench.tsv");
            state.SkipWithError("the faulty sheet was accepted");
        } catch (const Vexor53::TableImportError&) {
        }
    }
}
BENCHMARK(BM_TableImportEveryRowFaultyNearCap)->Unit(benchmark::kMillisecond);

// A long header name over many one-cell rows: refused after one pass, not converted.
void BM_SheetTextLongHeaderRefused(benchmark::State& state) {
    std::string text = std::string(1000, 'H') + "\n";
    while (text.size() < kNearCap) text += "1\n";
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(VexorLab::JsonHelper::ParseTabDelimited(text));
            state.SkipWithError("the sheet was not refused");
        } catch (const eng::JsonMappingError&) {
        }
    }
}
BENCHMARK(BM_SheetTextLongHeaderRefused)->Unit(benchmark::kMillisecond);

}  // namespace
