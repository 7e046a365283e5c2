// The connection manager's life, configuration, server objects, services,
// idle handlers and the exclude list. The idle schedule and the list's
// expiry run by the test's clock, on managers without threads.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <thread>

#include "COrvanCOM.h"
#include "IServerDatabases.h"
#include "OrvanComponentsErrors.h"
#include "scSessionContext.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/ExcludeList.h"
#include "transport/TransportActivityMonitor.h"
#include "transport/TransportClock.h"

namespace {

// Calls a connection manager both directly and through the interfaces it hands out, and checks the
// results, the error details left on the calling thread and what the sinks and idle handlers
// recorded. Managers here are made without threads, so idle work happens only inside the doIdle
// calls of a case, at times set with setNow and advance. A case that installs a clock of its own
// or fills the exclude list, both shared by the process, puts things back before it ends. Output
// variables often start at a value the call must not give, to prove that it wrote them.
class ConnectionManager : public ConnectionManagerTest {};

// {3C1D2E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F}
constexpr _GUID kSomeServerClass = {0x3C1D2E4F, 0x5A6B, 0x4C7D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};

TEST_F(ConnectionManager, IsRegisteredUnderItsClassID) {
  CInterfacePtr<IConnectionManager> manager;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                             reinterpret_cast<void**>(&manager)));
  // The other interfaces are reached from the same object; each reference is released at the end
  // of its round.
  for (const _GUID* iid : {&IID_IConnectionMgrServices, &IID_IUpdateSource}) {
    CInterfacePtr<IUnknown> face;
    EXPECT_EQ(kcomSuccess, manager->QueryInterface(*iid, reinterpret_cast<void**>(&face)));
  }
}

TEST_F(ConnectionManager, EveryOperationWaitsForInit) {
  tManagerRef manager = newManager();
  IConnectionManager* face = manager.interface();
  int yes = 0;
  double quotient = 0;
  CXString text;
  // Each entry is run below and must fail with the same error. findTarget gets a null result
  // pointer, which does no harm because the missing init is noticed first.
  const std::function<tResultCode()> operations[] = {
      [&] { return face->shutDown(0); },
      [&] { return face->usesIOThread(&yes); },
      [&] { return face->findTarget(1, nullptr); },
      [&] { return face->handleNextEvent(0, &yes); },
      [&] { return face->isConnectionIdInUse(CXString("{X}"), 0, &yes); },
      [&] { return manager.services()->getActivityQuotient(&quotient); },
      [&] { return manager.services()->getHostName(CXString("127.0.0.1:1"), &text); },
  };
  for (const auto& operation : operations) {
    EXPECT_EQ(kcomFailure, operation());
    EXPECT_EQ(unsigned(kcomsErrNotInitialised), takeErrorDetails().number);
  }
  // This one answers 0 or 1 instead of a result code, but leaves the same error.
  EXPECT_EQ(0, manager->checkChannelUsage(nullptr));
  EXPECT_EQ(unsigned(kcomsErrNotInitialised), takeErrorDetails().number);
}

TEST_F(ConnectionManager, ASecondInitKeepsTheFirstConfiguration) {
  tManagerRef manager = clientManager(false);
  EXPECT_EQ(0, manager->isThreaded());
  EXPECT_EQ(0, manager->isServerProcess());
  EXPECT_EQ(60000u, manager->connectingClientTimeout());
  // Differs from the first init in its flags and in the version, 9 instead of 7, so that anything
  // taken over from it would show in the checks below.
  EXPECT_EQ(kcomFailure, manager.interface()->init(CLSID_CNetworkProtoTCP, 1, 1, 4, 9));
  EXPECT_EQ(unsigned(kcomsErrAlreadyInitialised), takeErrorDetails().number);
  EXPECT_EQ(7u, manager->protocolVersion());
  int yes = 9;
  EXPECT_EQ(kcomSuccess, manager.interface()->usesIOThread(&yes));
  EXPECT_EQ(0, yes);
  u32 previous = 0;
  // Hands back the value it replaces: 60000 comes out as 1500 goes in.
  manager->setConnectingClientTimeout(1500, &previous);
  EXPECT_EQ(60000u, previous);
  EXPECT_EQ(1500u, manager->connectingClientTimeout());
}

TEST_F(ConnectionManager, AnUnknownProtocolFailsInit) {
  tManagerRef manager = newManager();
  // The class ID belongs to no protocol, so creating it fails, and the manager stays
  // uninitialised.
  EXPECT_EQ(0, manager->init(kSomeServerClass, 0, 1, 0, 7));
  EXPECT_EQ(unsigned(kcomsErrCannotCreate), takeErrorDetails().number);
  EXPECT_EQ(0, manager->isInitialised());
}

TEST_F(ConnectionManager, ServerObjectsOneOfAClassAndSinksOnly) {
  tRecordingSink sink, second;
  tManagerRef manager = clientManager(false);
  EXPECT_EQ(0, manager->hasServerObjects());
  // A null object is accepted but takes no place: the sink set next under the same class ID is not
  // refused as a second one.
  EXPECT_EQ(kcomSuccess, manager.interface()->setServerObject(nullptr, kSomeServerClass));
  EXPECT_EQ(kcomSuccess, manager.interface()->setServerObject(&sink, kSomeServerClass));
  // Registration itself gives the sink target ID 0 and the manager's services.
  EXPECT_EQ(0, sink.targetID);
  EXPECT_EQ(manager.services(), sink.services);
  EXPECT_EQ(kcomFailure, manager.interface()->setServerObject(&second, kSomeServerClass));
  EXPECT_EQ(unsigned(kcomsErrAlreadyInitialised), takeErrorDetails().number);
  // The refusal comes before the object is touched: it was never handed the services.
  EXPECT_EQ(0, second.servicesCalls);

  // Has no IMessageSink, and the error's parameter names the interface that was missed.
  tIdleHandler notASink;
  EXPECT_EQ(kcomFailure, manager.interface()->setServerObject(&notASink, CLSID_CDBManagerServer));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(unsigned(kcomsErrNoInterface), error.number);
  EXPECT_EQ("IMessageSink", error.param);

  IMessageSink* found = nullptr;
  ASSERT_EQ(1, manager->findServerObjectSink(kSomeServerClass, &found));
  EXPECT_EQ(&sink, found);
  // findServerObjectSink returns the sink with a reference added, which the caller has to release.
  found->Release();
  // The object refused above left no entry under its class ID.
  EXPECT_EQ(0, manager->findServerObjectSink(CLSID_CDBManagerServer, &found));
  EXPECT_EQ(1, manager->hasServerObjects());
}

TEST_F(ConnectionManager, TheCatalogManagerServerBecomesTheRootOfLaterSessions) {
  tRecordingSink root;
  tManagerRef manager = serverManager(false);
  CInterfacePtr<ISessionContext> before;
  // Made before the root is registered. A context takes the root when it is created, so this one
  // still has none at the end, while `after` has it.
  ASSERT_EQ(1, manager->createSessionContext(nullptr, &before));
  ASSERT_EQ(kcomSuccess, manager.interface()->setServerObject(&root, CLSID_CDBManagerServer));
  CInterfacePtr<ISessionContext> after;
  ASSERT_EQ(1, manager->createSessionContext(nullptr, &after));
  CInterfacePtr<IUnknown> got;
  after->getDBManagerServer(&got);
  EXPECT_EQ(static_cast<IUnknown*>(&root), got.operator->());
  // Cleared so that the root from the first query cannot be mistaken for the second answer.
  got = nullptr;
  before->getDBManagerServer(&got);
  EXPECT_EQ(nullptr, got.operator->());
}

TEST_F(ConnectionManager, HostNamesKeepTheirPort) {
  tManagerRef manager = clientManager(false);
  IConnectionMgrServices* services = manager.services();
  CXString name;
  ASSERT_EQ(kcomSuccess, services->getHostName(CXString("127.0.0.1:9287"), &name));
  // The name depends on the machine, so only the port is compared; the colon found beyond position
  // 0 shows that a name stands before it.
  EXPECT_TRUE(name.endsWith(CXString(":9287"), kStringCompareExact)) << name.getCharBuf();
  EXPECT_LT(0, name.indexOf(':'));
  ASSERT_EQ(kcomSuccess, services->getHostName(CXString("127.0.0.1"), &name));
  // No port went in, so none is added.
  EXPECT_EQ(-1, name.indexOf(':'));
  CXString numeric;
  ASSERT_EQ(kcomSuccess, services->getHostAddress(CXString("localhost:4711"), &numeric));
  EXPECT_STREQ("127.0.0.1:4711", numeric.getCharBuf());
  // The top-level domain "invalid" is reserved and never resolves, so the lookup fails on any
  // network.
  EXPECT_EQ(kcomFailure, services->getHostAddress(CXString("no-such-host.invalid:1"), &numeric));
  EXPECT_EQ(unsigned(kcomsErrUnknownHost), takeErrorDetails().number);
}

// The port a manager's listening server accepts connections on; when it
// has none the call fails and the thread's error says why.
tResultCode listeningPort(const tManagerRef& manager, int* port) {
  CInterfacePtr<IConnectionListening> listening;
  EXPECT_EQ(kcomSuccess,
            manager.interface()->QueryInterface(IID_IConnectionListening, reinterpret_cast<void**>(&listening)));
  // Without the interface the call fails as well, but then no error has been set; the EXPECT above
  // has already recorded that.
  return listening ? listening->getListeningPort(port) : kcomFailure;
}

// A server whose port is taken still starts its transport (it serves what
// it reaches itself) and leaves its caller no error, but says, when asked,
// that it does not listen and why, in the system log's words; a client
// has no listening server.
TEST_F(ConnectionManager, SaysWhetherItListensAndWhyNot) {
  int port = 0;
  tManagerRef server = serverManager(false);
  ASSERT_EQ(kcomSuccess, listeningPort(server, &port));
  EXPECT_EQ(serverPort, port);

  // The same configured port again: taken by the first server.
  tManagerRef second = newManager();
  ASSERT_EQ(1, second->init(CLSID_CNetworkProtoTCP, 0, 1, 0, 7));
  // init succeeds and leaves no error behind; the failed bind is kept in the manager and comes out
  // only when the port is asked for.
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, listeningPort(second, &port));
  const tTakenError why = takeErrorDetails();
  EXPECT_EQ(unsigned(kcomsErrSocketFailed), why.number);
  // The system's own error number is passed on beside the component's.
  EXPECT_EQ(EADDRINUSE, why.native);
  EXPECT_EQ("Cannot bind socket to port " + std::to_string(serverPort) + " (Address already in use)", why.param);
  // Asked again, it says the same.
  EXPECT_EQ(kcomFailure, listeningPort(second, &port));
  EXPECT_EQ(unsigned(kcomsErrSocketFailed), takeErrorDetails().number);

  tManagerRef client = clientManager(false);
  EXPECT_EQ(kcomFailure, listeningPort(client, &port));
  // The client was initialised; here the error means that it has no listening server, which sets
  // it apart from a server that failed to bind.
  EXPECT_EQ(unsigned(kcomsErrNotInitialised), takeErrorDetails().number);
}

// The clock is a plain function without arguments, so the time it gives has to be a global.
double g_monitorTime = 0;
double monitorClock() { return g_monitorTime; }

TEST_F(ConnectionManager, TheActivityQuotientWeighsLongTasksByTheIdleShare) {
  tManagerRef manager = clientManager(false);
  activityMonitorSetClock(monitorClock);
  g_monitorTime = 1000;
  manager->requestMonitor().usageStart();
  manager->longTaskMonitor().usageStart();
  g_monitorTime = 1001;
  manager->requestMonitor().usageEnd();
  g_monitorTime = 1002;
  double quotient = -1;
  // The result is kept and checked only after the clock is put back, because a failing ASSERT
  // leaves the case at once and would leave the test's clock installed.
  const tResultCode result = manager.services()->getActivityQuotient(&quotient);
  activityMonitorSetClock(nullptr);
  ASSERT_EQ(kcomSuccess, result);
  // Requests busy half the window, long tasks all of it.
  EXPECT_NEAR(0.5 + 2.0 / 3.0 * 0.5 * 1.0, quotient, 1e-9);
}

TEST_F(ConnectionManager, IdleRegistrationTakesOnlyIdleHandlers) {
  tIdleHandler handler;
  tRecordingSink notIdle;
  tManagerRef manager = clientManager(false);
  IUpdateSource* source = nullptr;
  ASSERT_EQ(kcomSuccess, manager.interface()->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
  // Refused for the interface ID although the object is an idle handler; the next call has the
  // right ID but an object that is none. Both must fit.
  EXPECT_EQ(kcomFailure, source->registerUpdateInterface(IID_IUpdateSource, &handler));
  EXPECT_EQ(unsigned(kcomsErrInvalidState), takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, source->registerUpdateInterface(IID_INotifyIdle, &notIdle));
  EXPECT_EQ(unsigned(kcomsErrInvalidState), takeErrorDetails().number);
  EXPECT_EQ(kcomSuccess, source->registerUpdateInterface(IID_INotifyIdle, &handler));
  EXPECT_EQ(1u, handler.references());
  EXPECT_EQ(kcomSuccess, source->unregisterUpdateInterface(IID_IUpdateSource, &notIdle));  // nothing to remove
  // The object alone decides: the ID is not the one it was registered under, and still the handler
  // is removed and its reference released.
  EXPECT_EQ(kcomSuccess, source->unregisterUpdateInterface(IID_IUpdateSource, &handler));
  EXPECT_EQ(0u, handler.references());
  source->Release();
}

TEST_F(ConnectionManager, BusyHandlersTakeTurnsBetweenFullRounds) {
  tIdleHandler first, second, third;
  tManagerRef manager = clientManager(false);
  for (tIdleHandler* handler : {&first, &second, &third}) ASSERT_EQ(1, manager->registerIdle(IID_INotifyIdle, handler));
  std::vector<std::vector<int>> calls;  // per call, the handlers called
  for (int call = 0; call < 8; ++call) {
    // Times from 0, so that 0.05 s after the first call is exactly 0.05.
    setNow(call * 0.01);
    // A handler was called in this round if its list is longer afterwards.
    const size_t before[] = {first.calledAt.size(), second.calledAt.size(), third.calledAt.size()};
    int moreWork = 0;
    ASSERT_EQ(kcomSuccess, manager->doIdle(&moreWork));
    EXPECT_EQ(1, moreWork);
    std::vector<int> called;
    if (first.calledAt.size() > before[0]) called.push_back(1);
    if (second.calledAt.size() > before[1]) called.push_back(2);
    if (third.calledAt.size() > before[2]) called.push_back(3);
    calls.push_back(called);
  }
  // One in turn until more than 0.05 s have passed: then all of them, once.
  const std::vector<std::vector<int>> expected = {{1}, {2}, {3}, {1}, {2}, {3}, {1, 2, 3}, {2}};
  EXPECT_EQ(expected, calls);
  // A handler that answered that it has more work is entered with the flag at 1 the next time.
  EXPECT_EQ(std::vector<int>(first.flagsOnEntry.size(), 1), first.flagsOnEntry);
}

TEST_F(ConnectionManager, AHandlerThatIsDoneIsCalledOnlyInFullRounds) {
  tIdleHandler busy(1), done(0);
  tManagerRef manager = clientManager(false);
  manager->registerIdle(IID_INotifyIdle, &busy);
  manager->registerIdle(IID_INotifyIdle, &done);
  int moreWork = 0;
  manager->doIdle(&moreWork);  // the first call starts the schedule: the first busy handler
  EXPECT_TRUE(done.calledAt.empty());
  advance(0.06);
  manager->doIdle(&moreWork);  // a full round: `done` answers 0 and is no longer busy
  ASSERT_EQ(1u, done.calledAt.size());
  EXPECT_EQ(1, done.flagsOnEntry[0]);
  for (int call = 0; call < 4; ++call) {
    advance(0.01);
    moreWork = 0;
    manager->doIdle(&moreWork);
    EXPECT_EQ(1, moreWork);  // `busy` asks for more
  }
  EXPECT_EQ(1u, done.calledAt.size());
  // One call at the start, one in the full round and four single turns. `done` gets none of those
  // turns, so they all go to `busy`.
  EXPECT_EQ(6u, busy.calledAt.size());
  advance(0.06);
  manager->doIdle(&moreWork);
  ASSERT_EQ(2u, done.calledAt.size());
  // Entered with 0, its own last answer, although `busy` still has work.
  EXPECT_EQ(0, done.flagsOnEntry[1]);
}

TEST_F(ConnectionManager, AFailingHandlerFailsTheRoundButOthersRun) {
  tIdleHandler failing, fine;
  tManagerRef manager = clientManager(false);
  failing.fail = true;
  manager->registerIdle(IID_INotifyIdle, &failing);
  manager->registerIdle(IID_INotifyIdle, &fine);
  int moreWork = 0;
  EXPECT_EQ(kcomFailure, manager->doIdle(&moreWork));  // only `failing`'s turn
  advance(0.06);
  // A full round: the first handler fails again, the second is called all the same, and the
  // failure is still what the round returns.
  EXPECT_EQ(kcomFailure, manager->doIdle(&moreWork));
  EXPECT_EQ(2u, failing.calledAt.size());
  EXPECT_EQ(1u, fine.calledAt.size());
}

// Threads pumping events without the I/O thread each reach the idle work:
// one runs it while the others, and a handler pumping from inside it, find
// it being done.
TEST_F(ConnectionManager, OneThreadAtATimeRunsTheIdleWork) {
  tIdleHandler handler;
  tManagerRef manager = clientManager(false);
  ASSERT_EQ(1, manager->registerIdle(IID_INotifyIdle, &handler));
  // `entered` tells the test that the handler is inside the idle work, and `release` holds it
  // there until the other calls have been made.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  int innerMoreWork = -1;
  tResultCode inner = kcomFailure;
  handler.whileCalled = [&] {
    // Called on the thread that is already doing the idle work: it must return at once with
    // success and no more work, neither waiting for itself nor calling the handler again.
    inner = manager->doIdle(&innerMoreWork);
    entered.set_value();
    released.wait();
  };
  std::thread first([&] {
    int moreWork = 0;
    EXPECT_EQ(kcomSuccess, manager->doIdle(&moreWork));
  });
  entered.get_future().wait();
  // Can be read without a lock, because waiting for `entered` orders it after the handler's write.
  EXPECT_EQ(kcomSuccess, inner);
  EXPECT_EQ(0, innerMoreWork);
  int moreWork = -1;
  // The same from another thread while the first is held inside the handler: it does not wait.
  EXPECT_EQ(kcomSuccess, manager->doIdle(&moreWork));
  EXPECT_EQ(0, moreWork);
  release.set_value();
  first.join();
  EXPECT_EQ(1u, handler.calledAt.size());
  // Must be cleared before the next round: setting `entered` a second time would throw.
  handler.whileCalled = nullptr;
  advance(0.06);
  EXPECT_EQ(kcomSuccess, manager->doIdle(&moreWork));
  EXPECT_EQ(2u, handler.calledAt.size()) << "the next call runs the work again";
}

TEST_F(ConnectionManager, AnExcludedAddressIsRefusedUntilTheListExpires) {
  emptyExcludeList();
  // With 1 the address is put on the list and the answer is 0; with 0 the list is only asked, and
  // 1 means excluded.
  EXPECT_EQ(0, checkExcludeList(CXString("10.0.0.1:9287"), 1));
  EXPECT_EQ(0, checkExcludeList(CXString(""), 1));
  EXPECT_EQ(1, checkExcludeList(CXString("10.0.0.1:9287"), 0));
  // The port is part of the entry, so the same host on another port is not excluded.
  EXPECT_EQ(0, checkExcludeList(CXString("10.0.0.1:9288"), 0));
  // The empty address was passed for listing above, yet is not found: it is never excluded.
  EXPECT_EQ(0, checkExcludeList(CXString(""), 0));
  // One second before the end of its life the entry still holds; 2 s more bring it to one second
  // past, and it is gone.
  advance(kExcludeListLife - 1);
  EXPECT_EQ(1, checkExcludeList(CXString("10.0.0.1:9287"), 0));
  advance(2);
  EXPECT_EQ(0, checkExcludeList(CXString("10.0.0.1:9287"), 0));

  EXPECT_EQ(0, checkExcludeList(CXString("10.0.0.2:9287"), 1));
  {
    tManagerRef manager = clientManager(false);
    // No time passes between listing the address and asking for it again, so it is the end of this
    // manager that empties the list, not its expiry.
    manager->shutDown(0);
  }
  EXPECT_EQ(0, checkExcludeList(CXString("10.0.0.2:9287"), 0));
  // The list's hour by the process's own clock again.
  transportClockSet(nullptr);
  // The list outlives the case, so nothing is left in it for the next one.
  emptyExcludeList();
}

}  // namespace
