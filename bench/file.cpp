// What a user waits on when opening and saving: the reader and writer through the
// archive alone, and the whole open and save of a file on disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "BenchDrawing.h"
#include "framework/core/Archive.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kStep = 10;

std::vector<std::uint8_t> SavedBytes(int count) {
    CZarvoDoc doc;
    bench::FillDrawing(doc, count);
    CArchive ar;
    doc.Serialize(ar);
    return ar.Bytes();
}

std::string TempPath(const char* what) {
    return (std::filesystem::temp_directory_path() / (std::string("zarvo-bench-") + what + ".zrv")).string();
}

void Save_SerializeToArchive(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        CArchive ar;
        doc.Serialize(ar);
        bytes = ar.Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void Open_SerializeFromArchive(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    const std::vector<std::uint8_t> bytes = SavedBytes(int(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<CZarvoDoc>();
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        doc->Serialize(ar);
        if (ar.Failed()) state.SkipWithError("the saved drawing does not load");
        state.PauseTiming();  // freeing the drawing is not part of opening it
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void Save_OnSaveDocumentToTempFile(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    const std::string path = TempPath("save");
    for (auto _ : state) {
        if (!doc.OnSaveDocument(path)) state.SkipWithError("save failed");
    }
    std::filesystem::remove(path);
}

void Open_OnOpenDocumentFromTempFile(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    const std::string path = TempPath("open");
    {
        CZarvoDoc doc;
        bench::FillDrawing(doc, int(state.range(0)));
        if (!doc.OnSaveDocument(path)) state.SkipWithError("could not write the drawing");
    }
    for (auto _ : state) {
        auto doc = std::make_unique<CZarvoDoc>();
        if (!doc->OnOpenDocument(path)) state.SkipWithError("open failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(Save_SerializeToArchive)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_SerializeFromArchive)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Save_OnSaveDocumentToTempFile)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_OnOpenDocumentFromTempFile)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
