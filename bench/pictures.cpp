// Decoding the bundle's largest pictures (the full-screen backgrounds at scale 2, decoded off
// the main loop), a small icon, and the largest picture the screen decodes on the main loop
// (which should stay under 2 ms). Named look-ups are also timed warm, as the pages see them
// once the picture is in the cache.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "bench/Figures.h"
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

// The largest picture the screen still decodes on the main loop (Image::kMainLoopDecodePixels):
// a noisy square, so it compresses about as badly as a photo.
void BM_DecodeLargestOnTheMainLoop(benchmark::State& state) {
    const int side = int(std::sqrt(double(Image::kMainLoopDecodePixels)));
    auto picture = Image::create(side, side, 1);
    uint32_t seed = 12345;
    for (auto& p : picture->pixels()) {
        seed = seed * 1664525u + 1013904223u;
        p = 0xff000000u | (seed >> 8);
    }
    picture->opaque = true;
    const auto bytes = picture->toPng();
    for (auto _ : state) benchmark::DoNotOptimize(Image::fromPng(bytes, 1));
}

void BM_NamedWarm(benchmark::State& state) {
    Image::named("main_bg.png");
    for (auto _ : state) benchmark::DoNotOptimize(Image::named("main_bg.png"));
}

BENCHMARK(BM_DecodeFullScreenBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSplash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIcon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLargestOnTheMainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NamedWarm);

}  // namespace

int main(int argc, char** argv) {
    return qy::bench::run(argc, argv, {{"BM_DecodeLargestOnTheMainLoop", "largest picture decoded on the main loop", 2.0}});
}
