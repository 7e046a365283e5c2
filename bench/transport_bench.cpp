// The channel over a loopback connection: 100 MB of pack-like data (packs of
// about 1 MB, each 3,000 asset-like records of names, numbers, dates and
// flags) sent by one channel and rebuilt by another, compressed (zlib level
// 1, the channel's setting) and plain. Beside them, in the same run: zlib
// level 1 compressing the same bytes, the floor under the compressed path;
// and the same 100 MB copied through a raw loopback socket in 64 KiB
// writes, the floor under the plain path.
//
// Each channel figure also with the connection encrypted (TLS 1.3, as the
// transport encrypts every connection it makes), beside the same without;
// and plain and encrypted transfers in turns, each encrypted one beside the
// plain one just before it and the cipher alone on the same bytes.
//
// Remote calls between two threaded connection managers over one loopback
// connection: an empty call's round trip, plain and encrypted, beside a raw
// ping-pong of 100 bytes on a plain loopback socket, calls per second from eight callers
// while every dispatch thread of the serving side is busy, and sixteen
// callers of 10,000 calls each that must all get their own replies.
//
// Packs come from the built OrvanComponents
// (TRANSPORT_BENCH_COMPONENTS_MODULE); the transport is compiled in.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <poll.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchComponents.h"
#include "BenchLoopback.h"
#include "BenchMedian.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IChannel.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "INetworkProtoTCP.h"
#include "transport/Channel.h"
#include "transport/ConnectionManager.h"
#include "transport/TCP_Socket.h"
#include "transport/Target.h"
#include "updProductInfo.h"
#include "upkPack.h"

namespace {

constexpr u32 kRecords = 3000;
constexpr int kPacks = 100;

void require(bool ok) {
  if (!ok) std::abort();
}

// The stream-order bytes of one pack-like pack.
std::string makePackBytes(u32 variant) {
  unsigned char** pack = nullptr;
  require(upkNewRec(&pack));
  for (u32 k = 0; k < kRecords; ++k) {
    unsigned char** record = nullptr;
    const std::string name = "IMG_" + std::to_string(variant * kRecords + k) + ".tif, shot " + std::to_string(k % 97);
    require(upkNewRec(&record) && upkRecPutCXString(record, "name"_4cc, CXString(name.c_str())) &&
            upkRecPutLong(record, "size"_4cc, int32(k * 7919 + variant)) &&
            upkRecPutDouble(record, "date"_4cc, 7.5e8 + k * 86400.0) &&
            upkRecPutBool(record, "flag"_4cc, int(k % 3 == 0)) &&
            upkRecPutInt64(record, "byts"_4cc, int64(k) * 1048583) && upkRecPutPack(pack, "R\0\0\0"_4cc | k, record));
    upkDispose(record);
  }
  require(upkSwap(pack, 0));
  std::string bytes(reinterpret_cast<const char*>(*pack), ommGetHdlSize(pack));
  upkDispose(pack);
  return bytes;
}

struct tData {
  std::vector<std::string> packs;  // stream order
  size_t total = 0;
  tData() {
    require(benchComponentsStarted(TRANSPORT_BENCH_COMPONENTS_MODULE));
    for (u32 variant = 0; variant < 4; ++variant) packs.push_back(makePackBytes(variant));
    for (int index = 0; index < kPacks; ++index) total += packs[index % packs.size()].size();
  }
};

const tData& data() {
  static const tData made;
  return made;
}

CInterfacePtr<IPack> packOf(const std::string& bytes) {
  CInterfacePtr<IPack> pack;
  require(
      !comFailed(createRecPackInstance(&pack)) &&
      !comFailed(pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()))) &&
      !comFailed(pack->swap(0)));
  return pack;
}

// One channel that sends 100 packs and another that rebuilds them, made
// before the transfer is timed; the connection encrypted when `encrypt`.
struct tTransfer {
  tTransfer(bool compress, bool encrypt) : sender(benchChannelOver(pair.near)), receiver(benchChannelOver(pair.far)) {
    if (encrypt) benchEncrypt(sender, receiver);
    if (compress) {
      CInterfacePtr<IChannel2> second;
      sender->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second));
      second->allowCompression();
    }
    const tData& bytes = data();
    for (int index = 0; index < kPacks; ++index) packs.push_back(packOf(bytes.packs[index % bytes.packs.size()]));
  }

  // The transfer, the part that is timed.
  void run() {
    // The writer waits for the socket as the transport's write thread does.
    std::thread writer([&] {
      for (IPack* pack : packs) require(!comFailed(sender->queuePackForWrite(pack, 0)));
      require(!comFailed(benchTransportOf(sender)->writeAll(600000)));
    });
    int arrived = 0;
    while (arrived < kPacks) {
      CInterfacePtr<IPack> pack;
      require(!comFailed(receiver->readPack(&pack, 0)));
      if (pack) {
        ++arrived;
      } else {
        pollfd readable = {pair.far.getUnixOrWinSocket(), POLLIN, 0};
        poll(&readable, 1, 100);
      }
    }
    writer.join();
  }

  tBenchSockets pair;
  CInterfacePtr<IChannel> sender, receiver;
  std::vector<CInterfacePtr<IPack>> packs;
};

void sendAndReceive(benchmark::State& state, bool compress, bool encrypt = false) {
  for (auto _ : state) {
    state.PauseTiming();
    tTransfer transfer(compress, encrypt);
    state.ResumeTiming();
    transfer.run();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data().total));
}

// The processor time of all of the process's threads, in ms.
double processMillis() {
  timespec now = {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The cipher of the encrypted channel alone (AES-128-GCM, the suite TLS
// 1.3 connections of the transport agree on) on the same bytes, on one
// thread: every pack cut into full records of 16 KiB, each encrypted and
// decrypted again with its tag checked, as the two ends do. Processor ms.
double cipherMillis() {
  constexpr size_t kRecord = 16 * 1024;
  const unsigned char key[16] = {1, 2, 3}, nonce[12] = {4, 5, 6};
  std::vector<unsigned char> sealed(kRecord), opened(kRecord);
  EVP_CIPHER_CTX* const encrypting = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* const decrypting = EVP_CIPHER_CTX_new();
  require(encrypting && decrypting);
  const double start = processMillis();
  for (int index = 0; index < kPacks; ++index) {
    const std::string& pack = data().packs[index % data().packs.size()];
    for (size_t at = 0; at < pack.size(); at += kRecord) {
      const int length = int(std::min(kRecord, pack.size() - at));
      int made = 0, rest = 0;
      unsigned char tag[16];
      require(EVP_EncryptInit_ex(encrypting, EVP_aes_128_gcm(), nullptr, key, nonce) == 1 &&
              EVP_EncryptUpdate(encrypting, sealed.data(), &made,
                                reinterpret_cast<const unsigned char*>(pack.data()) + at, length) == 1 &&
              EVP_EncryptFinal_ex(encrypting, sealed.data() + made, &rest) == 1 &&
              EVP_CIPHER_CTX_ctrl(encrypting, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1);
      require(EVP_DecryptInit_ex(decrypting, EVP_aes_128_gcm(), nullptr, key, nonce) == 1 &&
              EVP_DecryptUpdate(decrypting, opened.data(), &made, sealed.data(), length) == 1 &&
              EVP_CIPHER_CTX_ctrl(decrypting, EVP_CTRL_GCM_SET_TAG, sizeof tag, tag) == 1 &&
              EVP_DecryptFinal_ex(decrypting, opened.data() + made, &rest) == 1);
    }
  }
  const double took = processMillis() - start;
  EVP_CIPHER_CTX_free(encrypting);
  EVP_CIPHER_CTX_free(decrypting);
  return took;
}

// A plain and an encrypted transfer in turns, each timed alone, so that
// each encrypted figure has its plain anchor from moments before on a
// machine whose load moves: the medians of either's MB/s and of the ratios
// of each pair, and of the processor time either's two threads took (what
// sets the rate when the machine has no core to spare), beside the
// cipher's alone in the same turn: what an encrypted transfer takes beyond
// a plain one and the cipher is the rest of its cost.
void BM_ChannelPlainAndTLSInTurns(benchmark::State& state) {
  std::vector<double> rates[2], cpu[2], ratios, cipher;
  for (auto _ : state) {
    cipher.push_back(cipherMillis());
    for (const bool encrypt : {false, true}) {
      tTransfer transfer(false, encrypt);
      const double cpuBefore = processMillis();
      const auto start = std::chrono::steady_clock::now();
      transfer.run();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      cpu[encrypt].push_back(processMillis() - cpuBefore);
      rates[encrypt].push_back(double(data().total) / 1e6 / took.count());
    }
    ratios.push_back(rates[1].back() / rates[0].back());
  }
  state.counters["plain_MB/s"] = median(rates[0]);
  state.counters["tls_MB/s"] = median(rates[1]);
  state.counters["tls/plain"] = median(ratios);
  state.counters["plain_cpu_ms"] = median(cpu[0]);
  state.counters["tls_cpu_ms"] = median(cpu[1]);
  state.counters["cipher_cpu_ms"] = median(cipher);
}

void BM_ChannelCompressed(benchmark::State& state) { sendAndReceive(state, true); }
void BM_ChannelPlain(benchmark::State& state) { sendAndReceive(state, false); }
void BM_ChannelCompressedTLS(benchmark::State& state) { sendAndReceive(state, true, true); }
void BM_ChannelPlainTLS(benchmark::State& state) { sendAndReceive(state, false, true); }

void BM_ZlibLevel1(benchmark::State& state) {
  const tData& bytes = data();
  std::vector<unsigned char> out(compressBound(uLong(bytes.packs[0].size() * 2)));
  for (auto _ : state) {
    for (int index = 0; index < kPacks; ++index) {
      const std::string& pack = bytes.packs[index % bytes.packs.size()];
      uLongf length = uLongf(out.size());
      require(compress2(out.data(), &length, reinterpret_cast<const Bytef*>(pack.data()), uLong(pack.size()), 1) ==
              Z_OK);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.total));
}

void BM_RawLoopbackCopy(benchmark::State& state) {
  const tData& bytes = data();
  const std::string block(65536, 'x');
  for (auto _ : state) {
    tBenchSockets pair;
    std::thread writer([&] {
      for (size_t sent = 0; sent < bytes.total; sent += block.size())
        require(pair.near.send(block.data(), u32(block.size())));
    });
    std::string in(65536, '\0');
    size_t got = 0;
    const size_t expected = (bytes.total + block.size() - 1) / block.size() * block.size();
    while (got < expected) {
      u32 length = u32(in.size());
      require(pair.far.receive(in.data(), &length));
      got += length;
    }
    writer.join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.total));
}

// A message sink that answers at once, or after `workMicros` of work,
// with a copy of the call's data when it has some.
class tBenchSink final : public IMessageSink {
 public:
  explicit tBenchSink(int workMicros) : m_workMicros(workMicros) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode handleMessage(IUserInfo*, unsigned, IPack* data, ITarget*, IPack** replyData, IUnknown**) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(m_workMicros);
    while (std::chrono::steady_clock::now() < until) {
    }
    return data && replyData ? data->createCopy(replyData) : kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

 private:
  const int m_workMicros;
};

// Two threaded managers of a client process joined by one loopback
// connection, the serving one with `dispatchThreads` dispatch threads and
// `sink` registered on its end; `target` calls it.
struct tCallingPair {
  tCallingPair(IMessageSink* sink, u32 dispatchThreads, bool encrypted = false)
      : managers((require(benchComponentsStarted(TRANSPORT_BENCH_COMPONENTS_MODULE)), "TransportBench"),
                 dispatchThreads, encrypted),
        target(managers.serve(sink, nullptr)) {}
  ~tCallingPair() { target = nullptr; }
  tResultCode call() {
    CInterfacePtr<IPack> reply;
    return target->sendAndWait(1, nullptr, nullptr, &reply, nullptr, 10000);
  }

  tBenchManagers managers;
  CInterfacePtr<ITarget> target;
};

void remoteCallsEmpty(benchmark::State& state, bool encrypted) {
  tBenchSink sink(0);
  tCallingPair pair(&sink, 1, encrypted);
  for (auto _ : state) require(pair.call() == kcomSuccess);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_RemoteCallEmpty(benchmark::State& state) { remoteCallsEmpty(state, false); }
void BM_RemoteCallEmptyTLS(benchmark::State& state) { remoteCallsEmpty(state, true); }

void BM_RawPingPong100(benchmark::State& state) {
  tBenchSockets pair;
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    char bytes[100];
    while (!stop) {
      u32 got = 0;
      while (got < sizeof bytes) {
        u32 length = u32(sizeof bytes - got);
        if (!pair.far.receive(bytes + got, &length) || length == 0) return;
        got += length;
      }
      require(pair.far.send(bytes, sizeof bytes));
    }
  });
  char bytes[100] = {};
  for (auto _ : state) {
    require(pair.near.send(bytes, sizeof bytes));
    u32 got = 0;
    while (got < sizeof bytes) {
      u32 length = u32(sizeof bytes - got);
      require(pair.near.receive(bytes + got, &length) && length > 0);
      got += length;
    }
  }
  stop = true;
  pair.near.send(bytes, sizeof bytes);
  echo.join();
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// Eight callers on one connection to four dispatch threads whose sink works
// 200 µs per call: the calls per second of a saturated server.
void BM_RemoteCallsDispatchBusy(benchmark::State& state) {
  constexpr int kCallers = 8;
  constexpr int kCallsEach = 200;
  tBenchSink sink(200);
  tCallingPair pair(&sink, 4);
  for (auto _ : state) {
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
      callers.emplace_back([&] {
        for (int call = 0; call < kCallsEach; ++call) require(pair.call() == kcomSuccess);
      });
    }
    for (std::thread& caller : callers) caller.join();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCallers * kCallsEach);
}

// Sixteen callers making 10,000 calls each over one connection, each call
// checked to come back with its own data: the full count of the tests'
// concurrency case, too long for a test run under the sanitizers.
void BM_SixteenCallersGetTheirOwnReplies(benchmark::State& state) {
  constexpr int kCallers = 16;
  constexpr int kCallsEach = 10000;
  constexpr u32 kValueKey = 0x74446174;  // 'tDat'
  tBenchSink sink(0);
  tCallingPair pair(&sink, 4);
  for (auto _ : state) {
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
      callers.emplace_back([&, caller] {
        for (int call = 0; call < kCallsEach; ++call) {
          CInterfacePtr<IPack> data, reply;
          require(!comFailed(createRecPackInstance(&data)) && !comFailed(data->putLong(kValueKey, caller << 16 | call)));
          require(pair.target->sendAndWait(1, data, nullptr, &reply, nullptr, 10000) == kcomSuccess && reply);
          int value = -1;
          require(!comFailed(reply->getLong(kValueKey, &value)) && value == (caller << 16 | call));
        }
      });
    }
    for (std::thread& caller : callers) caller.join();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCallers * kCallsEach);
}

}  // namespace

BENCHMARK(BM_ChannelCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelCompressedTLS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelPlainTLS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawLoopbackCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelPlainAndTLSInTurns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_RemoteCallEmpty)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RemoteCallEmptyTLS)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawPingPong100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RemoteCallsDispatchBusy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SixteenCallersGetTheirOwnReplies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
