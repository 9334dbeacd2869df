// What a user waits on when opening and saving: the reader and writer through the
// archive alone, and the whole open and save of a file on disk.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <limits>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "BenchDrawing.h"
#include "framework/core/Archive.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kStep = 10;
constexpr std::int32_t kLongPolyline = 2000000;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr double kBytesPerKiB = 1024.0;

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

/// The process's resident memory, or its peak since the last ResetPeakMemory, in bytes.
double ProcessMemory(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        double kib = 0;
        if (name == field && status >> kib) return kib * kBytesPerKiB;
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

/// Linux restarts the peak (VmHWM) from the current resident size on this write.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// A file of one open polyline with `count` vertices wandering over the canvas.
void WriteLongPolyline(const std::string& path, std::int32_t count) {
    constexpr std::uint8_t kTransparent = 1;
    constexpr float kHitTolerance = 3.0f;
    constexpr int kWander = 7;
    CArchive ar;
    ar.WriteInt32(bench::kCanvasSize);
    ar.WriteInt32(bench::kCanvasSize);
    ar.WriteInt32(1);
    ar.WriteUInt32(0x00FFFFFF);
    ar.WriteByte(kTransparent);
    ar.WriteInt32(SHAPE_POLYLINE);
    ar.WriteDouble(0.0);
    ar.WriteUInt32(0);
    ar.WriteUInt32(0);
    ar.WriteFloat(kHitTolerance);
    ar.WriteInt32(FILL_EMPTY);
    ar.WriteInt32(count);
    bench::CPlacement place;
    int x = bench::kCanvasSize / 2, y = bench::kCanvasSize / 2;
    for (std::int32_t i = 0; i < count; ++i) {
        x = std::clamp(x + place.Below(2 * kWander + 1) - kWander, 0, bench::kCanvasSize - 1);
        y = std::clamp(y + place.Below(2 * kWander + 1) - kWander, 0, bench::kCanvasSize - 1);
        ar.WriteFloat(static_cast<float>(x));
        ar.WriteFloat(static_cast<float>(y));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(ar.Bytes().data()), std::streamsize(ar.Bytes().size()));
}

/// Opening one polyline of two million vertices (16 MB): the time, and the memory the
/// open takes at its peak over what the process held before, against the file's size.
/// With range(0) = 1 a press on the polyline follows, which builds its hit region.
void Open_OnePolylineOf2000000Vertices(benchmark::State& state) {
    const bool press = state.range(0) != 0;
    bench::InstallDiscardingFrame();
    const std::string path = TempPath("long-polyline");
    WriteLongPolyline(path, kLongPolyline);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakMemory();
        const double before = ProcessMemory("VmRSS:");
        state.ResumeTiming();
        auto doc = std::make_unique<CZarvoDoc>();
        if (!doc->OnOpenDocument(path)) state.SkipWithError("open failed");
        if (press && doc->m_shapes.GetHead()) {
            const POINT at = ToInt(*doc->m_shapes.GetHead()->m_vertices.GetAt(0));
            benchmark::DoNotOptimize(doc->m_shapes.FindAt(at.x, at.y));
        }
        state.PauseTiming();
        peak = std::max(peak, ProcessMemory("VmHWM:") - before);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = fileBytes / kBytesPerMiB;
    state.counters["peak_MiB"] = peak / kBytesPerMiB;
    state.counters["peak_per_file_byte"] = peak / fileBytes;
    std::filesystem::remove(path);
}


/// Heap bytes in use now, as the allocator counts them (its own overhead included).
double HeapInUse() { return static_cast<double>(::mallinfo2().uordblks); }

/// A drawing of `count` empty polylines: the smallest record the format has, and the one
/// whose memory against its bytes on disk the reader's budget must hold in check.
std::vector<std::uint8_t> EmptyPolylines(std::int32_t count) {
    constexpr float kHitTolerance = 3.0f;
    CArchive ar;
    ar.WriteInt32(bench::kCanvasSize);
    ar.WriteInt32(bench::kCanvasSize);
    ar.WriteInt32(count);
    ar.WriteUInt32(0x00FFFFFF);
    ar.WriteByte(1);
    for (std::int32_t i = 0; i < count; ++i) {
        ar.WriteInt32(SHAPE_POLYLINE);
        ar.WriteDouble(0.0);
        ar.WriteUInt32(0);
        ar.WriteUInt32(0);
        ar.WriteFloat(kHitTolerance);
        ar.WriteInt32(FILL_EMPTY);
        ar.WriteInt32(0);
    }
    return ar.Bytes();
}

/// What one shape costs once loaded into a document (its object, its region, its place
/// in the list and the index), for empty polylines and for the mixed benchmark drawing.
void Open_MemoryPerShape(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    const bool empty = state.range(0) != 0;
    const std::vector<std::uint8_t> bytes = empty ? EmptyPolylines(kLarge) : SavedBytes(kLarge);
    double perShape = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        auto doc = std::make_unique<CZarvoDoc>();
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        doc->Serialize(ar);
        if (ar.Failed()) state.SkipWithError("the drawing does not load");
        perShape = (HeapInUse() - before) / kLarge;
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_shape"] = perShape;
    state.counters["file_bytes_per_shape"] = static_cast<double>(bytes.size()) / kLarge;
}

}  // namespace

BENCHMARK(Open_MemoryPerShape)->ArgName("empty")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Open_OnePolylineOf2000000Vertices)->ArgName("press")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Save_SerializeToArchive)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_SerializeFromArchive)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Save_OnSaveDocumentToTempFile)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_OnOpenDocumentFromTempFile)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
