// The connection manager's channels over real loopback connections: the
// proxies' 'FrTa', removal with and without 'Quit', the broadcast channel,
// the deferred freeing of targets, the time-out sweep, and shut-down with
// its threads. Time-outs use the shortest the preferences allow (1 s), so
// the sweep's case waits two seconds of real time.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "ChildProcess.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/MessageCodes.h"
#include "transport/SocketAddress.h"
#include "transport/Target.h"

namespace {

// Runs a connection manager over socket pairs whose far end the test keeps, so that it can read
// what the manager sends and see the connection end. A manager made with `true` has its own
// threads and writes by itself; one made with `false` does its periodic work only when a case
// calls doIdle. Those cases move the test's clock between calls to bring a sweep due. Sinks and
// handlers are declared ahead of the manager that holds references to them, so that they are
// destroyed after it.
class ConnectionManagerChannels : public ConnectionManagerTest {
 protected:
  // A failed creation is only recorded, because gtest's ASSERT macros cannot be used in a function
  // that returns a value; the case then goes on with what the reference holds.
  static CInterfacePtr<ITarget> proxy(CConnectionManager* manager, IChannel* channel, int peerID) {
    CInterfacePtr<ITarget> target;
    EXPECT_EQ(1, newTarget(peerID, channel, nullptr, manager, &target));
    return target;
  }

  // Gives 0 for a null pack and for one without the key, so a missing notice fails a comparison
  // with 5 or 6 instead of crashing the test.
  static int peerTargetIDOf(IPack* pack) {
    int id = 0;
    return pack && pack->getLong(kmsgTargetIDKey, &id) == kcomSuccess ? id : 0;
  }

  static bool accessible(IChannel* channel) { return channel->isAccessible() == kcomSuccess; }

  // Whether the peer's socket sees its connection end (within 10 s) with no
  // byte left to read.
  static bool closedWithNothingMore(CTCP_Socket& socket) {
    // An orderly close also makes a socket readable, so one poll covers both data and the end.
    // recv then tells them apart: 0 is the end, 1 a leftover byte, -1 an error such as a reset,
    // and only 0 counts. The read consumes a leftover byte, so expected packs must be taken
    // beforehand.
    pollfd ready = {socket.getUnixOrWinSocket(), POLLIN, 0};
    if (poll(&ready, 1, 10000) != 1) return false;
    char byte = 0;
    return recv(socket.getUnixOrWinSocket(), &byte, 1, 0) == 0;
  }

  // Waits at most 10 s for the process to have `count` threads.
  static bool threadsBecome(size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threadCount() != count && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counts afresh, so that a thread ending just as the deadline passes still gives success.
    return threadCount() == count;
  }
};

TEST_F(ConnectionManagerChannels, AProxyThatGoesTellsItsPeerToFreeTheObject) {
  // The case never writes pending data itself, so it needs a manager with threads to carry the
  // notices out.
  tManagerRef manager = clientManager(true);
  tManagedConnection connection(manager.manager);
  // Another user keeps the channel open after the last proxy, so that its
  // notice has time to leave.
  connection.channel->increaseUsage();
  CInterfacePtr<ITarget> five = proxy(manager.manager, connection.channel, 5);
  CInterfacePtr<ITarget> none = proxy(manager.manager, connection.channel, 0);
  CInterfacePtr<ITarget> six = proxy(manager.manager, connection.channel, 6);
  int id = 0, connected = 0;
  five->getPeerTargetID(&id);
  five->isConnected(&connected);
  EXPECT_EQ(5, id);
  EXPECT_EQ(1, connected);
  CXString address;
  ASSERT_EQ(kcomSuccess, five->getAddressString(&address));
  EXPECT_STREQ("127.0.0.1:4000", address.getCharBuf());
  CInterfacePtr<IConnectionManager> owner;
  ASSERT_EQ(kcomSuccess, five->getConnectionManager(&owner));
  EXPECT_EQ(manager.interface(), owner.operator->());

  // Drops the reference to the proxy, which makes it send the notice with the peer's ID for the
  // object, here 5.
  five = nullptr;
  tPackRef notice = nextPack(connection.peer);
  EXPECT_EQ(kmsgFreeTarget, kindOf(notice));
  EXPECT_EQ(5, peerTargetIDOf(notice));
  none = nullptr;  // a proxy without a peer ID sends nothing
  // Released after `none`, so the order of packs is the proof: if the proxy with ID 0 had sent a
  // notice, the next pack would carry that one and not 6.
  six = nullptr;
  notice = nextPack(connection.peer);
  EXPECT_EQ(kmsgFreeTarget, kindOf(notice));
  EXPECT_EQ(6, peerTargetIDOf(notice));
  // The proxies are gone, but the usage added at the start still holds the channel.
  EXPECT_TRUE(manager->hasChannel(connection.channel));
}

TEST_F(ConnectionManagerChannels, AProxyOfAClosedChannelSendsNothing) {
  tManagerRef manager = clientManager(true);
  tManagedConnection connection(manager.manager);
  CInterfacePtr<ITarget> target = proxy(manager.manager, connection.channel, 5);
  // Must come before the proxy is released: with the channel still accessible the proxy would send
  // its notice.
  connection.channel->setInaccessible();
  // Starts at 1 so that the 0 expected below has to come from the call.
  int connected = 1;
  target->isConnected(&connected);
  EXPECT_EQ(0, connected);
  target = nullptr;
  // A notice would show here as a byte to read and make this false.
  EXPECT_TRUE(closedWithNothingMore(connection.pair.far));
  // It was the channel's last user: the manager lets the channel go.
  EXPECT_FALSE(manager->hasChannel(connection.channel));
}

TEST_F(ConnectionManagerChannels, AClientSaysQuitWhenItRemovesAChannelAndAServerDoesNot) {
  for (bool server : {false, true}) {
    tManagerRef manager = server ? serverManager(false) : clientManager(false);
    tManagedConnection connection(manager.manager);
    EXPECT_EQ(1, manager->removeChannel(connection.channel));
    EXPECT_FALSE(accessible(connection.channel));
    EXPECT_FALSE(manager->hasChannel(connection.channel));
    // A client's 'Quit' is read off first, after which the connection must end. For a server
    // nothing is read, so a 'Quit' sent by mistake would be found as a leftover byte by the next
    // check.
    if (!server) {
      EXPECT_EQ(kmsgQuit, kindOf(nextPack(connection.peer)));
    }
    EXPECT_TRUE(closedWithNothingMore(connection.pair.far));
    takeErrorDetails();
  }
}

TEST_F(ConnectionManagerChannels, TheBroadcastChannelIsNeverRemoved) {
  tManagerRef manager = clientManager(false);
  tManagedConnection connection(manager.manager);
  manager->setBroadcastChannel(connection.channel);
  // The answer is 1 although the channel stays, so callers cannot tell from it that a removal took
  // place.
  EXPECT_EQ(1, manager->removeChannel(connection.channel));
  EXPECT_TRUE(manager->hasChannel(connection.channel));
  EXPECT_TRUE(accessible(connection.channel));
}

TEST_F(ConnectionManagerChannels, TheTargetsOfARemovedChannelAreFreedByTheSweep) {
  tRecordingSink sink;
  tManagerRef manager = serverManager(false);
  tManagedConnection connection(manager.manager);
  int id = 0;
  ASSERT_EQ(1, manager->addTarget(connection.channel, &sink, nullptr, 0, &id));
  EXPECT_EQ(1, id);
  int moreWork = 0;
  manager->doIdle(&moreWork);  // starts the schedule
  manager->removeChannel(connection.channel);
  // The schedule began at the first doIdle. At 0.9 s the sweep is not yet due and the sink has
  // heard nothing; at 0.9 + 0.2 = 1.1 s it is, and the target is freed.
  advance(0.9);
  manager->doIdle(&moreWork);
  EXPECT_TRUE(sink.calls().empty());
  advance(0.2);
  manager->doIdle(&moreWork);
  ASSERT_EQ(1u, sink.calls().size());
  EXPECT_EQ(kmsgPeerGone, sink.calls()[0].code);
  // Freeing the target also gives back the reference to the sink that addTarget took.
  EXPECT_EQ(0u, sink.references());
}

TEST_F(ConnectionManagerChannels, AChannelNoTargetUsesGoes) {
  tManagerRef manager = clientManager(false);
  tManagedConnection connection(manager.manager);
  connection.channel->increaseUsage();
  // Answers 1 whether the channel is kept or let go; only hasChannel shows which. With one user
  // counted it stays, and once that user is gone the same check removes it.
  EXPECT_EQ(1, manager->checkChannelUsage(connection.channel));
  EXPECT_TRUE(manager->hasChannel(connection.channel));
  connection.channel->decreaseUsage();
  EXPECT_EQ(1, manager->checkChannelUsage(connection.channel));
  EXPECT_FALSE(manager->hasChannel(connection.channel));
}

TEST_F(ConnectionManagerChannels, AServerClosesIdleAndSilentChannelsAndAClientKeepsThem) {
  setPreference(kprefClientIdleTimeoutKey, 1);
  setPreference(kprefConnectTimeoutKey, 1);
  tEventLog events;
  tManagerRef server = serverManager(false);
  tManagerRef client = clientManager(false);
  struct tCase {
    CConnectionManager* manager;
    const char* address;
    bool read;  // idle after a read, else silent since it opened
    bool kept;
  };
  // The order matters: connections[i] below is opened for cases[i], and the first entry is also
  // the one looked at before the sweep is due.
  const tCase cases[] = {
      {server.manager, "127.0.0.1:4001", true, false},
      {server.manager, "127.0.0.1:4002", false, false},
      {client.manager, "127.0.0.1:4003", true, true},
      {client.manager, "127.0.0.1:4004", false, true},
  };
  std::vector<std::unique_ptr<tManagedConnection>> connections;
  for (const tCase& c : cases) {
    connections.push_back(std::make_unique<tManagedConnection>(c.manager, c.address));
    if (c.read) {
      // Gives the channel a read, so that its idle time counts from there; the other channels
      // never read anything.
      ASSERT_TRUE(exchangePack(connections.back()->peer, connections.back()->channel, packOfSize(64, 1, false)));
    }
  }
  // A closing channel whose last pack has left goes at once, unreported.
  tManagedConnection closing(client.manager, "127.0.0.1:4005");
  ASSERT_EQ(kcomSuccess, closing.channel->queuePackForWrite(packOfSize(64, 2, false), 1));
  int done = 0;
  // One call may not write everything, so it repeats until `done` says that nothing is pending.
  while (!done) {
    ASSERT_EQ(kcomSuccess, closing.channel->writePendingData(&done));
  }

  int moreWork = 0;
  // These first calls start both schedules, from which the 5 s below are counted.
  server->doIdle(&moreWork);
  client->doIdle(&moreWork);
  // The channels' ages run on real time, which advance() does not move: 2.1 s is well past the
  // limit of 1 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  advance(5.0);  // not yet a sweep's turn
  server->doIdle(&moreWork);
  // Already too old, yet still there: at exactly 5.0 s the sweep does not run, at 5.1 s it does.
  EXPECT_TRUE(server->hasChannel(connections[0]->channel));
  advance(0.1);
  server->doIdle(&moreWork);
  client->doIdle(&moreWork);
  for (size_t i = 0; i < connections.size(); ++i) {
    EXPECT_EQ(cases[i].kept, cases[i].manager->hasChannel(connections[i]->channel)) << cases[i].address;
    const bool reported =
        events.text().find(std::string("Timeout on channel ") + cases[i].address) != std::string::npos;
    // Exactly the channels that were timed out must appear in the event log, by address.
    EXPECT_EQ(!cases[i].kept, reported) << cases[i].address;
  }
  EXPECT_FALSE(client->hasChannel(closing.channel));
  EXPECT_EQ(std::string::npos, events.text().find("127.0.0.1:4005"));
}

TEST_F(ConnectionManagerChannels, ShutDownWithoutALimitLeavesTheThreadsToEndThemselves) {
  const size_t before = threadCount();
  tManagerRef manager = clientManager(true);
  EXPECT_EQ(before + 4, threadCount());  // IO, write, idle and one dispatch thread
  ASSERT_EQ(kcomSuccess, manager.interface()->shutDown(0));
  // With a limit of 0 shutDown does not wait, so the count is polled instead of compared at once.
  EXPECT_TRUE(threadsBecome(before));
  manager = tManagerRef();
}

TEST_F(ConnectionManagerChannels, ShutDownEndsEveryThreadAndClosesEveryChannel) {
  tIdleHandler handler;
  tRecordingSink sink;
  const size_t before = threadCount();
  tManagerRef manager = serverManager(true);
  ASSERT_EQ(1, manager->registerIdle(IID_INotifyIdle, &handler));
  tManagedConnection first(manager.manager), second(manager.manager);
  int id = 0;
  ASSERT_EQ(1, manager->addTarget(first.channel, &sink, nullptr, 0, &id));
  ASSERT_EQ(kcomSuccess, manager.interface()->shutDown(5000));
  // Compared at once, without polling: a shutDown with a limit has waited for the threads before
  // it returns.
  EXPECT_EQ(before, threadCount());
  EXPECT_FALSE(accessible(first.channel));
  EXPECT_FALSE(accessible(second.channel));
  std::vector<CInterfacePtr<IChannel>> open;
  manager->getChannels(&open);
  EXPECT_TRUE(open.empty());  // the listening server's channel too
  // The target on the first channel was told once of its end, and shutDown did it without a sweep
  // being called for.
  ASSERT_EQ(1u, sink.calls().size());
  EXPECT_EQ(0u, handler.references());
}

TEST_F(ConnectionManagerChannels, PeersMayComeAndGoDuringShutDown) {
  tManagerRef manager = serverManager(true);
  std::atomic<bool> stop{false};
  std::thread peers([&] {
    tSocketAddress address = {};
    initAddressHost(&address, serverPort, CXString("127.0.0.1"));
    while (!stop) {
      CTCP_Socket peer;
      // The result of connect is ignored, since attempts fail once the manager has stopped
      // listening.
      if (peer.create()) peer.connect(address);
      peer.close();
    }
  });
  tManagedConnection connection(manager.manager);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // An ASSERT here could return while `peers` is still joinable, and destroying such a std::thread
  // ends the process.
  EXPECT_EQ(kcomSuccess, manager.interface()->shutDown(5000));
  // The manager is let go while the peers still connect; only then are they stopped. The join is
  // needed before `stop`, which the thread uses by reference, goes out of scope.
  manager = tManagerRef();
  stop = true;
  peers.join();
}

TEST_F(ConnectionManagerChannels, TheModulesManagerStartsAndStopsAsTheClassLibraryDoes) {
  inChildProcess([] {
    // The child's own threads: its forking thread, and a sanitizer's.
    const size_t before = threadCount();
    CInterfacePtr<IConnectionManager> manager;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                               reinterpret_cast<void**>(&manager)));
    ASSERT_EQ(kcomSuccess, manager->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7));
    EXPECT_EQ(before + 4, threadCount());  // IO, write, idle and one dispatch thread
    // Waits for the threads, so that the count after the release can be compared directly.
    EXPECT_EQ(kcomSuccess, manager->shutDown(5000));
    manager = nullptr;
    EXPECT_EQ(before, threadCount());
  });
}

}  // namespace
