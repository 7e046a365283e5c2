// LZW compression and decompression of 1 MB of thumbnail-like rows (smooth
// gradients with noise) and of incompressible bytes.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ulzLZW.h"

namespace {

std::vector<unsigned char> makeInput(bool smooth) {
  std::mt19937 rng(3);
  std::vector<unsigned char> input(1 << 20);
  for (size_t i = 0; i < input.size(); ++i) {
    input[i] = smooth ? static_cast<unsigned char>((i % 1024) / 4 + rng() % 3) : static_cast<unsigned char>(rng());
  }
  return input;
}

std::vector<unsigned char> compress(const std::vector<unsigned char>& input) {
  std::vector<unsigned char> out(input.size() * 5 + 8);
  unsigned char* source = const_cast<unsigned char*>(input.data());
  unsigned char* destination = out.data();
  out.resize(size_t(ulzCompressLZW(&source, &destination, int(input.size())) - out.data()));
  return out;
}

void BM_Compress(benchmark::State& state) {
  const auto input = makeInput(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(compress(input));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Compress)->Arg(1)->Arg(0);

void BM_Decompress(benchmark::State& state) {
  const auto input = makeInput(state.range(0));
  const auto stream = compress(input);
  std::vector<unsigned char> out(input.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ulzDecompressLZWBounded(stream.data(), u32(stream.size()), out.data(), int(out.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Decompress)->Arg(1)->Arg(0);

}  // namespace
