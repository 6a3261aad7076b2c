// Regenerating every signature against copying the same bytes: 1,000
// templates of 10 KB. The copy is the floor any generator has to pay for
// reading and writing the files; the goal is to stay within twice its time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include "bench/BenchWorld.h"
#include "platform/TextFile.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel::bench {

constexpr std::size_t kTemplates = 1000;
constexpr std::size_t kTemplateBytes = 10 * 1024;

namespace {
namespace fs = std::filesystem;

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTemplates * kTemplateBytes));
    state.counters["files"] = static_cast<double>(kTemplates);
}

void BM_GenerateSignatures(benchmark::State& state) {
    BenchWorld world(kTemplates, kTemplateBytes);
    for (auto _ : state) {
        const SignatureRun run = GenerateSignatures(world.Context());
        if (!run.NotWritten.empty() || run.Written.size() != kTemplates + 1)
            state.SkipWithError("the generator did not write every signature");
    }
    SetBytes(state);
}

// What cp does: read each file and write it over the target in place.
void BM_CopyTemplates(benchmark::State& state) {
    BenchWorld world(kTemplates, kTemplateBytes);
    for (auto _ : state)
        for (const fs::directory_entry& entry : fs::directory_iterator(world.Templates()))
            fs::copy_file(entry.path(), world.Sigs() / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    SetBytes(state);
}

// The same copy, each target replaced atomically as the generator does.
void BM_CopyTemplatesAtomically(benchmark::State& state) {
    BenchWorld world(kTemplates, kTemplateBytes);
    for (auto _ : state)
        for (const fs::directory_entry& entry : fs::directory_iterator(world.Templates()))
            CopyFileAtomic(entry.path(), world.Sigs() / entry.path().filename());
    SetBytes(state);
}

// Filling alone, without files: the share of the time the placeholders take.
void BM_FillTemplatesInMemory(benchmark::State& state) {
    BenchWorld world(3, kTemplateBytes);
    const SignatureValues values = CollectSignatureValues(world.Context());
    const PlaceholderList pairs = SignaturePlaceholders(values, SignatureKind::Html);
    const std::vector<std::string> lines = SplitLines(SampleTemplate(kTemplateBytes));
    for (auto _ : state)
        for (std::size_t i = 0; i < kTemplates; ++i)
            benchmark::DoNotOptimize(FillTemplate(lines, pairs, true));
    SetBytes(state);
}

BENCHMARK(BM_GenerateSignatures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyTemplates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyTemplatesAtomically)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillTemplatesInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace nimbrel::bench

// `bench_generate --write-templates DIR` writes the measured templates and
// exits, so generate_vs_cp.sh times nimbrel-cli and cp on the same files.
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--write-templates") {
        nimbrel::bench::WriteTemplates(argv[2], nimbrel::bench::kTemplates, nimbrel::bench::kTemplateBytes);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
