// The catalog client proxy's cached name beside the uncached round trip of
// its name request ('GTNM') over a loopback connection, in the same run: a
// catalog's name is asked far more often than it changes, which is why the
// proxy keeps it.
//
// Packs come from the built OrvanComponents
// (CATALOG_PROXY_BENCH_COMPONENTS_MODULE); the transport and the proxy are
// compiled in, and the catalog server is a sink of the benchmark's own that
// answers the name request as the catalog server does.

#include <benchmark/benchmark.h>

#include "BenchComponents.h"
#include "BenchLoopback.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseClient.h"

namespace {

constexpr unsigned kGetName = "GTNM"_4cc;

// Answers the name request with the catalog's name.
class tNamingCatalog final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack*, ITarget*, IPack** reply, IUnknown**) override {
    if (code != kGetName || !reply) return kcomFailure;
    CInterfacePtr<IPack> made;
    if (createRecPackInstance(&made) != kcomSuccess || made->putString("DBNM"_4cc, CXString("Photos")) != kcomSuccess)
      return kcomFailure;
    *reply = made.detach();
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
};

// The catalog served over one loopback connection for one benchmark run.
struct tServing {
  tServing() : started(benchComponentsStarted(CATALOG_PROXY_BENCH_COMPONENTS_MODULE)), managers("CatalogProxyBench", 1) {
    benchRequire(started);
    target = managers.serve(&server, nullptr);
    benchRequire(CDatabaseClient::newObject(nullptr, 0, 0, 1, 0, target, &catalog) == 1);
  }
  ~tServing() { catalog = nullptr; }

  const bool started;
  tNamingCatalog server;
  tBenchManagers managers;
  CInterfacePtr<ITarget> target;
  CInterfacePtr<IDatabaseClient> catalog;
};

void BM_CachedNameThroughTheProxy(benchmark::State& state) {
  tServing serving;
  CXString name;
  benchRequire(serving.catalog->getName(&name) == kcomSuccess);
  for (auto _ : state) benchRequire(serving.catalog->getName(&name) == kcomSuccess);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_NameRequestRoundTrip(benchmark::State& state) {
  tServing serving;
  for (auto _ : state) {
    CInterfacePtr<IPack> reply;
    benchRequire(serving.target->sendAndWait(kGetName, nullptr, nullptr, &reply, nullptr, 10000) == kcomSuccess);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_CachedNameThroughTheProxy)->UseRealTime();
BENCHMARK(BM_NameRequestRoundTrip)->UseRealTime();

BENCHMARK_MAIN();
