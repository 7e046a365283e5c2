// Merging the granted-name lists of a user's roles into his own, as the
// authentication component does at every login: 50 roles of 200 names
// each, every role sharing half its names with the next, half of each
// role's names global and half in one of five catalogs. Beside it, the
// floor: a plain union of the same names into one sorted set of strings.

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "options/NamedStringIDList.h"

namespace {

constexpr int kRoles = 50;
constexpr int kNames = 200;

std::string nameOf(int k) { return "$Permission" + std::to_string(k); }

std::vector<CNamedStringIDList> makeRoles() {
  std::vector<CNamedStringIDList> roles(kRoles);
  for (int r = 0; r < kRoles; ++r) {
    const CXString catalog(("Catalog" + std::to_string(r % 5)).c_str());
    CStdSet<int> global;
    for (int k = r * kNames / 2; k < r * kNames / 2 + kNames; ++k) {
      const CXString name(nameOf(k).c_str());
      if (k % 2) {
        roles[r].add(catalog, name, r * 1000 + k);
      } else {
        roles[r].putNameEntry(name, r * 1000 + k);
        global.add(r * 1000 + k);
      }
    }
    roles[r].setGlobalObjectIDs(global);
  }
  return roles;
}

void BM_MergeRoles(benchmark::State& state) {
  const std::vector<CNamedStringIDList> roles = makeRoles();
  for (auto _ : state) {
    CNamedStringIDList user;
    for (const CNamedStringIDList& role : roles) {
      if (!user.addGlobalIDs(role) || !user.addCatalogIDsAndMergeGlobalIDs(role)) state.SkipWithError("merge failed");
    }
    benchmark::DoNotOptimize(user.countCatalogs());
  }
  state.SetItemsProcessed(state.iterations() * kRoles * kNames);
}
BENCHMARK(BM_MergeRoles)->Unit(benchmark::kMicrosecond);

void BM_SortedSetUnion(benchmark::State& state) {
  std::vector<std::vector<std::u16string>> roles(kRoles);
  for (int r = 0; r < kRoles; ++r) {
    for (int k = r * kNames / 2; k < r * kNames / 2 + kNames; ++k) {
      const std::string name = nameOf(k);
      roles[r].emplace_back(name.begin(), name.end());
    }
  }
  for (auto _ : state) {
    std::set<std::u16string> user;
    for (const auto& role : roles) user.insert(role.begin(), role.end());
    benchmark::DoNotOptimize(user.size());
  }
  state.SetItemsProcessed(state.iterations() * kRoles * kNames);
}
BENCHMARK(BM_SortedSetUnion)->Unit(benchmark::kMicrosecond);

}  // namespace
