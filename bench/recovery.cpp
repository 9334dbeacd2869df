// What a recovery copy costs the interface thread: taking the drawing's bytes and
// handing them to the writer thread, and the frame timer's look at the documents when
// no copy is due. The writer thread's disk work is not the interface's wait.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDrawing.h"
#include "framework/core/RecoveryManager.h"
#include "framework/core/RecoveryStore.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kStep = 10;
constexpr int kOpenDocuments = 10;

/// A private recovery folder for the run, removed at the end.
class CBenchFolder {
public:
    CBenchFolder() {
        char pattern[] = "/tmp/zarvo-bench-recovery-XXXXXX";
        m_root = ::mkdtemp(pattern);
    }
    ~CBenchFolder() { std::filesystem::remove_all(m_root); }
    std::string Folder() const { return (m_root / "recovery").string(); }

private:
    std::filesystem::path m_root;
};

void Copy_InterfaceThreadShare(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CBenchFolder folder;
    CRecoveryStore store(folder.Folder());
    if (!store.Open()) {
        state.SkipWithError(store.Problem().c_str());
        return;
    }
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    doc.SetModifiedFlag(true);
    std::vector<CDocument*> open{&doc};
    CRecoveryManager manager(store, [&open] { return open; });
    for (auto _ : state) manager.QueueCopy(&doc);
    manager.Flush();
}

void Tick_NothingDue(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CBenchFolder folder;
    CRecoveryStore store(folder.Folder());
    if (!store.Open()) {
        state.SkipWithError(store.Problem().c_str());
        return;
    }
    std::vector<std::unique_ptr<CZarvoDoc>> docs;
    std::vector<CDocument*> open;
    for (int i = 0; i < int(state.range(0)); ++i) {
        docs.push_back(std::make_unique<CZarvoDoc>());
        bench::FillDrawing(*docs.back(), kSmall);
        open.push_back(docs.back().get());
    }
    CRecoveryManager manager(store, [&open] { return open; });
    // Modified and already copied: each tick finds nothing to do.
    for (CDocument* doc : open) doc->SetModifiedFlag(true);
    for (CDocument* doc : open) manager.QueueCopy(doc);
    manager.Flush();
    const auto now = CRecoveryManager::Clock::now();
    for (auto _ : state) manager.Tick(now);
}

}  // namespace

BENCHMARK(Copy_InterfaceThreadShare)->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Tick_NothingDue)->Arg(1)->Arg(kOpenDocuments)->Unit(benchmark::kMicrosecond);
