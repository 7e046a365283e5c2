// What the tests of the targets and the connection manager share: managers
// of the compiled-in class over the protocol of the built module, in a
// client or a server process, a clock the test moves, and recording
// message sinks and idle handlers.

#ifndef ORVANCOMPONENTS_TESTS_CONNECTION_MANAGER_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_CONNECTION_MANAGER_SUPPORT_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "IMessageSink.h"
#include "IUserInfo.h"
#include "intf_INotifyIdle.h"
#include "transport/ConnectionManager.h"
#include "transport/OwnNetwork.h"
#include "transport/ProtocolTestSupport.h"

// One counted reference on a compiled-in manager.
struct tManagerRef {
  tManagerRef() = default;
  explicit tManagerRef(CConnectionManager* made) : manager(made) {}
  ~tManagerRef();
  tManagerRef(tManagerRef&& other) noexcept : manager(other.manager) { other.manager = nullptr; }
  tManagerRef& operator=(tManagerRef&& other) noexcept;
  tManagerRef(const tManagerRef&) = delete;
  tManagerRef& operator=(const tManagerRef&) = delete;
  CConnectionManager* operator->() const { return manager; }
  IConnectionManager* interface() const;
  IConnectionMgrServices* services() const;

  CConnectionManager* manager = nullptr;
};

// The manager and exclude-list clock stands at its start (today, so that
// the list's start at module load lies behind it) until advance() moves it.
class ConnectionManagerTest : public ProtocolTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void advance(double seconds);
  static void setNow(double seconds) { s_now = seconds; }
  static double now();

  // A new manager, not initialised.
  static tManagerRef newManager();
  // A manager of a client process; with `threaded` its IO, write and idle
  // threads run (one dispatch thread), else none.
  tManagerRef clientManager(bool threaded);
  // A manager of a server process, listening on a free port of its own,
  // which speaks protocol `version`.
  tManagerRef serverManager(bool threaded, u32 version = 7);

  u16 serverPort = 0;
  // What the product information of the next manager says beyond its name
  // and whether it is a server. The record is the process's: a test sets it
  // before it makes its managers, whose threads read it.
  bool withUI = false;
  bool multiThreaded = false;
  u16 productKind = 0;

 private:
  void recordProduct(bool server);

  static std::atomic<double> s_now;
};

// A loopback connection: the manager's end (`channel`, added to the
// manager's list) and the peer's (`peer`).
struct tManagedConnection {
  explicit tManagedConnection(CConnectionManager* manager, const char* address = "127.0.0.1:4000")
      : channel(newChannel(pair.near, kChannelStream, address)),
        peer(newChannel(pair.far, kChannelStream, "127.0.0.1:5000")) {
    EXPECT_EQ(1, manager->appendChannel(channel));
  }
  tLoopbackPair pair;
  tChannelRef channel;
  tChannelRef peer;
};

// A message sink that records its calls.
class tRecordingSink final : public IMessageSink {
 public:
  struct tCall {
    unsigned code;
    IUserInfo* caller;
  };

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;

  std::vector<tCall> calls();
  // The references the sink holds beyond the test's own.
  u32 references() const { return m_references; }

  IConnectionMgrServices* services = nullptr;
  int targetID = 99;
  int servicesCalls = 0;

 private:
  std::mutex m_lock;
  std::vector<tCall> m_calls;
  std::atomic<u32> m_references{0};
};

// An idle handler that records when it was called, by the manager's
// clock, and answers `again`.
class tIdleHandler final : public INotifyIdle {
 public:
  explicit tIdleHandler(int answer = 1) : again(answer) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode doIdle(int* flag) override;
  u32 references() const { return m_references; }

  std::vector<double> calledAt;
  std::vector<int> flagsOnEntry;
  int again;
  bool fail = false;
  std::function<void()> whileCalled;  // run inside each call when set

 private:
  std::atomic<u32> m_references{0};
};

// The first stream channel of `manager` that is not in `taken`, added to
// it: the manager's end of a connection it accepted that the test has not
// taken yet (at most 10 s); null when none comes.
tChannelRef untakenStreamChannel(CConnectionManager* manager, std::vector<tChannelRef>* taken);
// The pack that arrives on `channel` within 10 s, or null.
tPackRef nextPack(IChannel* channel);
// The pack's kind ('cMID'), 0 without one.
u32 kindOf(IPack* pack);
// The threads of this process.
size_t threadCount();
// Waits until `condition` holds (at most 10 s); whether it does.
bool eventually(const std::function<bool()>& condition);

// Whether this process may make a network of its own (tried in a child).
bool mayMakeANetwork();

#endif  // ORVANCOMPONENTS_TESTS_CONNECTION_MANAGER_SUPPORT_H
