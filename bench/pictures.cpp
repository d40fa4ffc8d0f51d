// Decoding the bundle's largest pictures (the full-screen backgrounds at scale 2) and a small
// icon: what one decode costs wherever it runs. Named look-ups are also timed warm, as the
// pages see them once the picture is in the cache.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Bundle.h"
#include "platform/draw/Image.h"

namespace {

using platform::Image;

void decodeFile(benchmark::State& state, const std::string& file, double scale) {
    const std::string path = platform::Bundle::main().rootPath() + "/images/" + file;
    for (auto _ : state) {
        auto image = Image::fromFile(path, scale);
        if (!image) state.SkipWithError(("cannot decode " + path).c_str());
        benchmark::DoNotOptimize(image);
    }
}

void BM_DecodeFullScreenBackground(benchmark::State& state) { decodeFile(state, "main_bg@2x.png", 2); }
void BM_DecodeSplash(benchmark::State& state) { decodeFile(state, "splash@2x.png", 2); }
void BM_DecodeIcon(benchmark::State& state) { decodeFile(state, "notice_ex@2x.png", 2); }

void BM_NamedWarm(benchmark::State& state) {
    Image::named("main_bg.png");
    for (auto _ : state) benchmark::DoNotOptimize(Image::named("main_bg.png"));
}

BENCHMARK(BM_DecodeFullScreenBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSplash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIcon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NamedWarm);

}  // namespace

BENCHMARK_MAIN();
