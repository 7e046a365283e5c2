// What the tests of the remote data streams share: a server and a client
// connection manager joined by a loopback TCP connection (the client's
// with or without its I/O thread), a test server object on the server
// that answers 'OStr' by opening a file of the test's folder and
// publishing it with CDataStreamServer::newObject, and, between the
// transport and each published sink, a recorder that counts the requests,
// can hold block reads and writes back until the test lets them go, and
// can answer them with 'Erro' itself. The messages the server sends to the
// client's connector are recorded too.

#ifndef VELMORACOMPONENTS_TESTS_DATA_STREAM_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_DATA_STREAM_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IMessageSink.h"
#include "ITarget.h"
#include "TestStrings.h"
#include "transport/ConnectionManagerTestSupport.h"

// One request that reached a published sink.
struct tStreamRequest {
  unsigned code;
  u64 position;
  u32 length;
};

// What a recorder does instead of its sink, for block reads ('read',
// 'zred') and block writes ('writ', 'zwrt').
struct tStreamQuirks {
  // Held back until release(): reads whose position this accepts, and
  // every write.
  std::function<bool(u64 position)> holdRead;
  bool holdWrites = false;
  // Answered with 'Erro' by the recorder; with an 'ErrP' of this module
  // error when errorNumber is not 0.
  bool failReads = false;
  bool failWrites = false;
  int errorNumber = 0;
  // Reads answered by the recorder with one byte less than asked, in
  // 'Size' and 'Data' alike.
  bool shortReads = false;
};

// The caller's target as the server sink sees it: forwards every message
// to the client's connector and keeps the codes.
class tRecordingCaller final : public ITarget {
 public:
  explicit tRecordingCaller(ITarget* caller) : m_caller(caller) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;
  tResultCode sendAndWait(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override;
  tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override;
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink* sink) override;
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override { return m_caller->isConnected(connected); }
  tResultCode getConnectionManager(IConnectionManager** manager) override;
  tResultCode getPeerTargetID(int* id) override { return m_caller->getPeerTargetID(id); }
  tResultCode getAddressString(CXString* address) override { return m_caller->getAddressString(address); }
  tResultCode getHostAddressString(CXString* host) override { return m_caller->getHostAddressString(host); }

  std::vector<unsigned> codes();

 private:
  CInterfacePtr<ITarget> m_caller;
  std::mutex m_lock;
  std::vector<unsigned> m_codes;
  std::atomic<u32> m_references{0};
};

class tStreamRecorder final : public IMessageSink {
 public:
  tStreamRecorder(IMessageSink* sink, ITarget* caller);
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown** object) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;

  void setQuirks(const tStreamQuirks& quirks);
  // Forwards the held requests to the sink, the last held first when
  // `reversed`.
  void release(bool reversed = false);
  size_t held();
  std::vector<tStreamRequest> requests();
  // How many requests of `code` arrived.
  size_t count(unsigned code);

 private:
  // Answers `request` with 'Erro' as the sink would.
  void fail(unsigned code, IPack* request, int errorNumber);
  // Answers the read `request` one byte short.
  void answerShort(IPack* request);

  CInterfacePtr<IMessageSink> m_sink;
  CInterfacePtr<ITarget> m_caller;
  std::mutex m_lock;
  tStreamQuirks m_quirks;
  std::vector<tStreamRequest> m_requests;
  std::vector<std::pair<unsigned, CInterfacePtr<IPack>>> m_held;
  std::atomic<u32> m_references{0};
};

// The test server object: 'OStr' with 'Name' (a file of `folder`) and
// 'Writ' publishes the file's stream. The sink is made under the server's
// compression setting and the client then reads its own.
class tStreamServerObject final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback, IPack** reply,
                            IUnknown** object) override;

  std::string folder;
  int serverCompression = 0;
  int clientCompression = 0;
  // The last sink published, and the caller target it answers through.
  tStreamRecorder* recorder = nullptr;
  tRecordingCaller* caller = nullptr;
  std::vector<CInterfacePtr<IMessageSink>> handedOut;
  std::vector<CInterfacePtr<ITarget>> callers;
};

class DataStreamWireTest : public ConnectionManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Joins the managers and serves the server object; the client's manager
  // runs its threads when `threadedClient`. In steps, for a server in
  // another process: the server's manager, listening on serverPort; the
  // client's, connected to it; the server object registered for that
  // connection under *id; the client's target of it.
  void connect(bool threadedClient);
  // The same with the server in a child process, which serves until
  // `clientSide` has run here (the client's manager with its threads) and
  // the test's target of the object is let go; the child's end is checked.
  void withServerProcess(const std::function<void()>& clientSide);
  void startServer();
  void dial(bool threadedClient);
  void publishObject(int* id);
  void bindObject(int id);
  // The client stream of file `name` of the folder, for writing when
  // `write`; null when it cannot be opened.
  CInterfacePtr<IDataStream> open(const std::string& name, int write = 0);
  // Writes `bytes` as file `name` of the folder; its path.
  std::string writeFile(const std::string& name, const std::string& bytes);
  std::string fileBytes(const std::string& name);
  // The connection ends; whether the client's stream heard of it within
  // 10 s.
  bool dropConnection(IDataStream* stream);
  // The object that publishObject serves, the stream server object unless
  // a test serves another; and whether the server's user of the
  // connection is logged in as its administrator.
  virtual IMessageSink* servedObject() { return &object; }
  int administrator = 0;
  // The test's block sizes (less the overhead) and compression, set as a
  // user would.
  void setBlockSizes(u32 read, u32 write);
  void setCompression(int client, int server);

  TestFolder folder;
  tStreamServerObject object;
  tManagerRef server;
  tManagerRef client;
  tChannelRef clientChannel;
  tChannelRef serverChannel;
  CInterfacePtr<ITarget> serverObject;

 private:
  std::vector<tChannelRef> m_accepted;
  bool m_threadedClient = true;
};

// Bytes 0, 1, ... 250, 0, 1, ... of `size`: no block repeats the one before.
std::string patternBytes(size_t size, unsigned seed = 0);
// The MD5 text of `bytes`.
std::string md5Of(const std::string& bytes);
// Everything `stream` holds from position 0, read in pieces of `piece`.
std::string readAll(IDataStream* stream, size_t piece);

#endif  // VELMORACOMPONENTS_TESTS_DATA_STREAM_TEST_SUPPORT_H
