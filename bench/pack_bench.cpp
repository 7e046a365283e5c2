// Record packs of 10,000 'Long' items: putting every item into a new pack,
// getting every item by its key, enumerating the items, and converting the
// pack to the external byte order and back. Beside each, the same work on a
// std::unordered_map from key to value: inserting, finding, iterating, and
// reversing the bytes of every value twice.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

#include "ommMemory.h"
#include "upkPack.h"

namespace {

constexpr u32 kItems = 10000;

// Distinct four-character keys.
u32 keyOf(u32 k) { return "K\0\0\0"_4cc | k; }

// A new record pack of the items; the caller disposes of it.
unsigned char** makePack() {
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack)) return nullptr;
  for (u32 k = 0; k < kItems; ++k) {
    if (!upkRecPutLong(pack, keyOf(k), int32(k))) {
      upkDispose(pack);
      return nullptr;
    }
  }
  return pack;
}

std::unordered_map<u32, int32> makeMap() {
  std::unordered_map<u32, int32> map;
  for (u32 k = 0; k < kItems; ++k) map.insert_or_assign(keyOf(k), int32(k));
  return map;
}

// A pack made once for the benchmarks that only read or convert it.
class PackOwner {
 public:
  PackOwner() : pack_(makePack()) {}
  ~PackOwner() {
    if (pack_) upkDispose(pack_);
  }
  PackOwner(const PackOwner&) = delete;
  PackOwner& operator=(const PackOwner&) = delete;
  unsigned char** get() const { return pack_; }

 private:
  unsigned char** pack_;
};

void BM_PackPut(benchmark::State& state) {
  for (auto _ : state) {
    unsigned char** pack = makePack();
    if (!pack) return state.SkipWithError("the pack could not be made");
    upkDispose(pack);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_PackPut)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapPut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(makeMap());
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_UnorderedMapPut)->Unit(benchmark::kMicrosecond);

void BM_PackGet(benchmark::State& state) {
  const PackOwner pack;
  if (!pack.get()) return state.SkipWithError("the pack could not be made");
  for (auto _ : state) {
    int64_t sum = 0;
    for (u32 k = 0; k < kItems; ++k) {
      int32 value = 0;
      upkRecGetLong(pack.get(), keyOf(k), &value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_PackGet)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapGet(benchmark::State& state) {
  const auto map = makeMap();
  for (auto _ : state) {
    int64_t sum = 0;
    for (u32 k = 0; k < kItems; ++k) sum += map.find(keyOf(k))->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_UnorderedMapGet)->Unit(benchmark::kMicrosecond);

void BM_PackEnumerate(benchmark::State& state) {
  const PackOwner pack;
  if (!pack.get()) return state.SkipWithError("the pack could not be made");
  for (auto _ : state) {
    int64_t sum = 0;
    upkEnumerateWith(true, *pack.get(), ommGetHdlSize(pack.get()),
                     [&](u32, u32, u32 size, const unsigned char* data, unsigned char*) {
                       int32 value = 0;
                       if (size == sizeof value) std::memcpy(&value, data, sizeof value);
                       sum += value;
                       return 1;
                     });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_PackEnumerate)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapIterate(benchmark::State& state) {
  const auto map = makeMap();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& [key, value] : map) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_UnorderedMapIterate)->Unit(benchmark::kMicrosecond);

// To the external byte order and back.
void BM_PackSwap(benchmark::State& state) {
  const PackOwner pack;
  if (!pack.get()) return state.SkipWithError("the pack could not be made");
  for (auto _ : state) {
    if (!upkSwap(pack.get(), 0) || !upkSwap(pack.get(), 1)) return state.SkipWithError("the pack could not be swapped");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_PackSwap)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapSwap(benchmark::State& state) {
  auto map = makeMap();
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      for (auto& [key, value] : map) value = int32(__builtin_bswap32(u32(value)));
    }
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_UnorderedMapSwap)->Unit(benchmark::kMicrosecond);

}  // namespace
