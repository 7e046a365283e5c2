// Reading a 200 MB file through a remote data stream over a loopback
// connection, with block compression off and on, beside a plain copy of
// the same file's bytes from one loopback socket to another, in the same
// run: the socket copy is the floor that the stream's block protocol (its
// read-ahead, its local file and its messages) stands on. Figures are
// bytes per second of the file.
//
// The file lies in the benchmarks' folder (BenchFolder.h); a quarter of
// each 4 KB is noise and the rest a repeating run, so that compression has
// something to do without making the transfer trivial. Packs, streams and
// the codec come from the built OrvanComponents
// (DATA_STREAM_BENCH_COMPONENTS_MODULE); the transport and both halves of
// the stream are compiled in, the server object is the benchmark's own.
// The settings live in a registry file of the benchmark's own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchComponents.h"
#include "BenchFolder.h"
#include "BenchLoopback.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestPaths.h"
#include "assetstoremgr/DataStreamClient.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/DataStreamServer.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"

namespace {

constexpr size_t kFileSize = 200u << 20;
constexpr size_t kPiece = 1u << 20;
constexpr unsigned kOpen = "OStr"_4cc;

const std::filesystem::path& benchFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path made = catalogBenchFolder() / "data_stream_bench.bin";
    std::mt19937 noise(7);
    std::string chunk(4096, '\0');
    std::ofstream out(made, std::ios::binary);
    for (size_t done = 0; done < kFileSize; done += chunk.size()) {
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i < 1024 ? noise() : i % 61);
      out.write(chunk.data(), std::streamsize(chunk.size()));
    }
    return made;
  }();
  return path;
}

// Publishes the benchmark's file for every 'OStr'.
class tFileServer final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack*, ITarget* caller, IPack** reply,
                            IUnknown** object) override {
    CInterfacePtr<IFileRef> file;
    CInterfacePtr<IDataStream> stream;
    const CXString path(benchFile().c_str());
    if (code != kOpen || comFailed(createFileRefInstance(&file)) || comFailed(file->setNativePath(&path)) ||
        comFailed(file->openFile(kFileAccessRead, &stream)))
      return kcomFailure;
    return CDataStreamServer::newObject(stream, caller, reply, object) ? kcomSuccess : kcomFailure;
  }
};

struct tServing {
  tServing() : started(benchComponentsStarted(DATA_STREAM_BENCH_COMPONENTS_MODULE)), managers("DataStreamBench", 1) {
    benchRequire(started);
    regUsePath((catalogBenchFolder() / "data_stream_bench.registry").c_str());
    target = managers.serve(&server, nullptr);
  }
  ~tServing() {
    target = nullptr;
    regUsePath(nullptr);
  }

  const bool started;
  tFileServer server;
  tBenchManagers managers;
  CInterfacePtr<ITarget> target;
};

void BM_RemoteStreamRead(benchmark::State& state) {
  benchFile();
  tServing serving;
  CPrefs().setPrefBool(kprefRemoteStreamCompressionKey, int(state.range(0)));
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    CInterfacePtr<IDataStream> stream;
    benchRequire(CDataStreamClient::newObject(kOpen, serving.target, nullptr, 0, &stream) == 1);
    for (size_t done = 0; done < kFileSize; done += kPiece)
      benchRequire(!comFailed(stream->read(buffer.data(), kPiece)));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_RemoteStreamRead)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the file's bytes read from disk and written into one socket
// by a thread of their own, read from the other.
void BM_PlainTcpCopy(benchmark::State& state) {
  benchFile();
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    tBenchSockets sockets;
    std::thread writer([&] {
      std::ifstream in(benchFile(), std::ios::binary);
      std::vector<char> piece(kPiece);
      for (size_t done = 0; done < kFileSize; done += kPiece) {
        in.read(piece.data(), std::streamsize(kPiece));
        for (size_t sent = 0; sent < kPiece;) {
          const ssize_t put = ::send(sockets.near.getUnixOrWinSocket(), piece.data() + sent, kPiece - sent, 0);
          benchRequire(put > 0);
          sent += size_t(put);
        }
      }
    });
    for (size_t got = 0; got < kFileSize;) {
      const ssize_t taken = ::recv(sockets.far.getUnixOrWinSocket(), buffer.data(), kPiece, 0);
      benchRequire(taken > 0);
      got += size_t(taken);
    }
    writer.join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_PlainTcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
