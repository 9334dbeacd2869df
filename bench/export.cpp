// The headless export as the user runs it: the program itself, started on a drawing file,
// writing its PNG or SVG. Each run is a process of its own, so its peak memory is the
// export's alone and is reported beside the time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDrawing.h"
#include "framework/core/Archive.h"

extern char** environ;

namespace {

constexpr double kKibPerMib = 1024.0;

/// The drawing of `count` mixed shapes as a file in a private folder, removed at the end.
class CDrawingFile {
public:
    explicit CDrawingFile(int count) {
        char pattern[] = "/tmp/zarvo-bench-export-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        CZarvoDoc doc;
        bench::FillDrawing(doc, count);
        CArchive ar;
        doc.Serialize(ar);
        const std::vector<std::uint8_t>& bytes = ar.Bytes();
        std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       std::streamsize(bytes.size()));
    }
    ~CDrawingFile() { std::filesystem::remove_all(m_dir); }
    std::string Path() const { return (m_dir / "drawing.zrv").string(); }
    std::string Out(const char* ext) const { return (m_dir / (std::string("out.") + ext)).string(); }

private:
    std::filesystem::path m_dir;
};

/// Runs the program's export; false when it failed. `peakKib` is the child's peak memory.
bool RunExport(const std::string& option, const std::string& out, const std::string& in, long& peakKib) {
    // ZARVO_BENCH_BINARY measures another build of the program, for a before-and-after.
    const char* other = std::getenv("ZARVO_BENCH_BINARY");
    std::string program = other && *other ? other : ZARVO_BINARY;
    std::vector<char*> argv{program.data(), const_cast<char*>(option.c_str()), const_cast<char*>(out.c_str()),
                            const_cast<char*>(in.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    peakKib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Export(benchmark::State& state, const char* option, const char* ext) {
    bench::InstallDiscardingFrame();
    const CDrawingFile file(int(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        if (!RunExport(option, file.Out(ext), file.Path(), peak)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["peak_MiB"] = double(peak) / kKibPerMib;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file.Out(ext), error);
    if (!error) state.counters["output_MiB"] = double(bytes) / (kKibPerMib * kKibPerMib);
}

void ExportPng_WholeProgram(benchmark::State& state) { Export(state, "--export-png", "png"); }
void ExportSvg_WholeProgram(benchmark::State& state) { Export(state, "--export-svg", "svg"); }

}  // namespace

BENCHMARK(ExportPng_WholeProgram)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportSvg_WholeProgram)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
