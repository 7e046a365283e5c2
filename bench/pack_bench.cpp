// Record packs of 10,000 'Long' items: putting every item into a new pack,
// getting every item by its key, enumerating the items, and converting the
// pack to the external byte order and back. Beside each, the same work on a
// std::unordered_map from key to value: inserting, finding, iterating, and
// reversing the bytes of every value twice.
//
// Then whole packs of 10,000 and 100,000 items, each built and read in one
// go: a record pack put item by item and read back by key, a list pack
// appended to and read back by position. Beside them, a std::vector of the
// same (key, value) items built by push_back and walked: a pack that costs
// the same multiple of it at both sizes grows linearly.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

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

// ---- Whole packs by size

// A record pack of `count` items put one by one, then every item got by its
// key; the sum of the values read.
bool buildAndReadRecord(u32 count, int64_t* sum) {
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack)) return false;
  bool ok = true;
  for (u32 k = 0; ok && k < count; ++k) ok = upkRecPutLong(pack, keyOf(k), int32(k)) != 0;
  for (u32 k = 0; ok && k < count; ++k) {
    int32 value = 0;
    ok = upkRecGetLong(pack, keyOf(k), &value) != 0;
    *sum += value;
  }
  upkDispose(pack);
  return ok;
}

// A list pack of `count` items appended one by one, then every item read by
// its position.
bool buildAndReadList(u32 count, int64_t* sum) {
  unsigned char** pack = nullptr;
  if (!upkNewList(&pack)) return false;
  bool ok = true;
  for (u32 k = 0; ok && k < count; ++k) {
    const int32 value = int32(k);
    ok = upkListAppendPtr(pack, "Long"_4cc, &value, sizeof value) != 0;
  }
  for (u32 k = 0; ok && k < count; ++k) {
    int32 value = 0;
    u32 type = 0, size = sizeof value;
    ok = upkListGetIndPtr(pack, k, &type, &value, &size) != 0;
    *sum += value;
  }
  upkDispose(pack);
  return ok;
}

// `buildAndRead` on a pack of state.range(0) items.
void BM_PackBuildAndRead(benchmark::State& state, bool (*buildAndRead)(u32 count, int64_t* sum)) {
  const u32 count = u32(state.range(0));
  for (auto _ : state) {
    int64_t sum = 0;
    if (!buildAndRead(count, &sum)) return state.SkipWithError("the pack could not be built or read");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK_CAPTURE(BM_PackBuildAndRead, Record, buildAndReadRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackBuildAndRead, List, buildAndReadList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VectorBuildAndWalk(benchmark::State& state) {
  const u32 count = u32(state.range(0));
  for (auto _ : state) {
    std::vector<std::pair<u32, int32>> items;
    for (u32 k = 0; k < count; ++k) items.emplace_back(keyOf(k), int32(k));
    int64_t sum = 0;
    for (const auto& [key, value] : items) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_VectorBuildAndWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
