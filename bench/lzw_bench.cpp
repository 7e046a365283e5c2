// LZW compression and decompression of 1 MB of thumbnail-like rows (smooth
// gradients with noise) and of incompressible bytes, each beside zlib at
// level 1 (deflate and inflate of the same bytes), the anchor of a fast
// general-purpose codec.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "ulzLZW.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Argument 1: thumbnail-like rows; 0: incompressible bytes.
Bytes makeInput(bool smooth) {
  // The fixed seed makes every call with the same argument return identical bytes, so the LZW and
  // zlib benchmarks work on the same input.
  std::mt19937 rng(3);
  Bytes input(1 << 20);
  for (size_t i = 0; i < input.size(); ++i) {
    // The ramp climbs from 0 to 255 over 1024 bytes and the noise adds 0 to 2; at i = 1023 a sum
    // of 255 + 2 wraps to 1 in the cast.
    input[i] = smooth ? static_cast<unsigned char>((i % 1024) / 4 + rng() % 3) : static_cast<unsigned char>(rng());
  }
  return input;
}

Bytes compress(const Bytes& input) {
  // The compressor is given no capacity, so the buffer must be large enough beforehand: 5,242,888
  // bytes for the 1 MB input.
  Bytes out(input.size() * 5 + 8);
  unsigned char* source = const_cast<unsigned char*>(input.data());
  unsigned char* destination = out.data();
  // The returned pointer marks the end of the output, and its distance from the start is the
  // compressed length.
  out.resize(size_t(ulzCompressLZW(&source, &destination, int(input.size())) - out.data()));
  return out;
}

Bytes deflateFast(const Bytes& input) {
  // Goes in as the buffer's capacity and comes back from compress2 as the length written.
  uLongf size = compressBound(uLong(input.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, input.data(), uLong(input.size()), 1) != Z_OK) return {};
  out.resize(size);
  return out;
}

void BM_Compress(benchmark::State& state) {
  const Bytes input = makeInput(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(compress(input));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  // Compressed size over input size, from one more run outside the timed loop; below 1 means the
  // data shrank.
  state.counters["ratio"] = double(compress(input).size()) / double(input.size());
}
BENCHMARK(BM_Compress)->Arg(1)->Arg(0);

void BM_ZlibDeflateLevel1(benchmark::State& state) {
  const Bytes input = makeInput(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(deflateFast(input));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  state.counters["ratio"] = double(deflateFast(input).size()) / double(input.size());
}
BENCHMARK(BM_ZlibDeflateLevel1)->Arg(1)->Arg(0);

void BM_Decompress(benchmark::State& state) {
  const Bytes input = makeInput(state.range(0));
  const Bytes stream = compress(input);
  Bytes out(input.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ulzDecompressLZWBounded(stream.data(), u32(stream.size()), out.data(), int(out.size())));
  }
  // Counts decompressed bytes, not stream bytes, so the rate compares directly with BM_Compress.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Decompress)->Arg(1)->Arg(0);

void BM_ZlibInflateLevel1(benchmark::State& state) {
  const Bytes input = makeInput(state.range(0));
  const Bytes stream = deflateFast(input);
  Bytes out(input.size());
  for (auto _ : state) {
    // Set again on each pass because uncompress overwrites it with the length it produced.
    uLongf size = uLongf(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &size, stream.data(), uLong(stream.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_ZlibInflateLevel1)->Arg(1)->Arg(0);

}  // namespace
