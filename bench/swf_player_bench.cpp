// The SWF player over two movies a hostile file could be, each read and
// stepped two frames into a 128 x 128 image, as the filter's preview does:
// 30,000 sprites each placing the one before (clips nested as deep as the
// player makes them), and 200,000 DefineShape tags of which one is placed
// (every shape kept live, several blocks of the player's memory list
// each). No program or library of Debian plays SWF, so there is no anchor:
// the figures stand beside those of the player before the change, in
// bench/README.md. Each run is one reading, five runs give the median.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "HostileMovies.h"
#include "MoviePlayer.h"
#include "render/Image.h"

namespace {

void imageFree(void* p) { std::free(p); }

// Reads `movie` and steps it two frames, the player's teardown untimed.
void playTwoFrames(benchmark::State& state, const Bytes& movie) {
  _ddImage* image = dd_newImage(128, 128, [](unsigned n) { return std::malloc(n); });
  for (auto _ : state) {
    MoviePlayer player = playerAfter(movie, image, 2);
    if (player == nullptr) state.SkipWithError("the movie was not read");
    state.PauseTiming();
    player.reset();
    state.ResumeTiming();
  }
  dd_destroyImage(image, imageFree);
  state.counters["movie MB"] = double(movie.size()) / 1e6;
}

void BM_NestedSprites(benchmark::State& state) { playTwoFrames(state, nestedSpriteMovie(int(state.range(0)))); }
BENCHMARK(BM_NestedSprites)
    ->Arg(30000)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ManyShapes(benchmark::State& state) { playTwoFrames(state, manyShapesMovie(int(state.range(0)))); }
BENCHMARK(BM_ManyShapes)
    ->Arg(200000)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
