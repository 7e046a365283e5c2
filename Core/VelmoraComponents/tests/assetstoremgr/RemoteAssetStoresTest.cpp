// The asset-store manager's list of other hosts' managers over a
// connection manager of the test's own (RemoteManagerDoubles.h): the
// local-address tests, discovery and its ticks, the connected server's own
// server list, connecting, the look-ups by host and by module, the
// preferred server and the list pack.

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "CPrefs.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPack.h"
#include "RemoteManagerDoubles.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetstoremgr/LocalAddresses.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// Preference that holds a comma-separated list of further names that count as this machine.
constexpr char kLocalAddressesKey[] = "{D96F9A37-53FA-486e-ACE3-5967A673C237}";
// The id that the module look-ups ask for. Whether a host has the module is decided by its
// double's hasModule, not by this value.
constexpr _GUID kModule = {0x6D0D0D0D, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
// Seconds after which a tick starts the next discovery, and with it the next ageing of the list.
constexpr double kDiscoveryPeriod = 600;

// Lists the IPv4 addresses of all interfaces, loopback included. A failed query gives an empty
// list, so callers must allow for that.
std::vector<std::string> machineAddresses() {
  std::vector<std::string> found;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return found;
  for (const ifaddrs* it = interfaces; it; it = it->ifa_next) {
    // An interface without an address has a null ifa_addr, so the pointer is tested before the
    // family is read.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    // The address is stored in network byte order, so reading it byte by byte gives the four parts
    // in their written order on any processor.
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    found.push_back(text);
  }
  freeifaddrs(interfaces);
  return found;
}

// Builds one record of a server's own server list. A null name or ip, or a negative port, leaves
// the key out altogether, while "" and 0 are written; the tests need absent and empty to be
// different cases.
CInterfacePtr<IPack> server(const char* name, const char* ip, int port) {
  CInterfacePtr<IPack> record;
  EXPECT_EQ(0, createRecPackInstance(&record));
  if (name) record->putString("SNam"_4cc, CXString(name));
  if (ip) record->putString("SIP "_4cc, CXString(ip));
  if (port >= 0) record->putLong("SPor"_4cc, port);
  return record;
}

// Keeps the order of the records, which the tests rely on because the order of the list decides
// which server comes first or next.
CInterfacePtr<IPack> listPack(const std::vector<CInterfacePtr<IPack>>& records) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(0, createListPackInstance(&list));
  for (const CInterfacePtr<IPack>& record : records) list->appendPack(record);
  return list;
}

// Builds one record of the manager's list pack. listed() shows it as address, alternate and local
// flag, so entry("a", "b", 1) appears as "a|b|1".
CInterfacePtr<IPack> entry(const char* address, const char* alternate, int local) {
  CInterfacePtr<IPack> record;
  EXPECT_EQ(0, createRecPackInstance(&record));
  record->putString("Addr"_4cc, CXString(address));
  record->putString("AAdr"_4cc, CXString(alternate));
  record->putBool("Locl"_4cc, local);
  return record;
}

// The first callers, many at once, all see the whole cache: a caller that
// comes while another fills it waits for it. First in the program, so that
// its callers are the first.
TEST(LocalAddresses, TheFirstCallersAllSeeTheFilledCache) {
  const std::vector<std::string> addresses = machineAddresses();
  if (addresses.empty()) GTEST_SKIP() << "no IPv4 interface";
  // The last address is the one that a half-filled cache would still lack, so a caller that did
  // not wait would answer 0.
  const CXString last((addresses.back() + ":1").c_str());
  std::vector<std::thread> threads;
  std::atomic<int> local{0};
  // Each answer is 0 or 1, so the sum counts the callers that saw the address; it is read only
  // after all the threads are joined.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { local += oneIsLocalAddress(last); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(8, local.load());
}

TEST(LocalAddresses, TellThisMachineFromOthersAndRealAddressesFromTheRest) {
  PrefsRegistry registry;
  recordProduct("VelmoraClient", kupdKindDesktopClient, false);
  ASSERT_EQ(1, CPrefs().setPrefString(kLocalAddressesKey, CXString("alpha, beta")));
  EXPECT_EQ(1, oneIsLocalAddress(CXString("127.0.0.1:9287")));
  for (const std::string& address : machineAddresses()) {
    EXPECT_EQ(1, oneIsLocalAddress(CXString((address + ":80").c_str()))) << address;
  }
  const struct {
    const char* address;
    int local;
  } cases[] = {
      {"alpha", 1}, {"beta:9287", 1}, {"", 0}, {"gamma", 0}, {"alpha,", 0}, {"192.0.2.1:80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.local, oneIsLocalAddress(CXString(c.address))) << c.address;

  const struct {
    const char* text;
    int real;
  } addresses[] = {
      {"127.0.0.1", 0}, {"0.0.0.0", 0}, {"10.1.2.3:80", 1}, {"server", 0}, {"1.2.3", 0}, {"127.0.0.2", 1},
  };
  for (const auto& c : addresses) EXPECT_EQ(c.real, isRealIPAddress(CXString(c.text))) << c.text;
  // The last argument says whether the ports are ignored. Letter case counts either way, as the
  // third check shows.
  EXPECT_EQ(0, hostsAreEqual(CXString("host:1"), CXString("host:2"), 0));
  EXPECT_EQ(1, hostsAreEqual(CXString("host:1"), CXString("host:2"), 1));
  EXPECT_EQ(0, hostsAreEqual(CXString("Host"), CXString("host"), 1));
}

class RemoteAssetStores : public RemoteManagersTest {
 protected:
  // Moves the fixture's time forward and then runs the idle step once. However long the interval,
  // this is a single step, so work done once per tick needs several calls.
  void tick(double seconds) {
    advance(seconds);
    manager->doIdle();
  }
  // Gives 1 when the host was found and 0 when not. The look-up may connect to the host or drop
  // its entry, so calling it changes the state that listed() and connections report.
  int find(const char* host, tRemoteAssetStoreMgrDesc* found = nullptr) {
    tRemoteAssetStoreMgrDesc ignored;
    return manager->remoteAssetStores().findRemoteASM(CXString(host), found ? found : &ignored);
  }
  // Gives "(null)" when no string came back and "" for an empty one, since an empty string is how
  // the end of the list is reported. The units stay in a local so that the pointer is valid during
  // the call, and the returned string is freed once copied.
  std::string next(const char* after) {
    unsigned short* server = nullptr;
    const std::u16string units = after ? unitsOf(CXString(after)) : std::u16string();
    EXPECT_EQ(kcomSuccess, manager->getNextRemoteModule(
                               kModule, after ? reinterpret_cast<const unsigned short*>(units.c_str()) : nullptr,
                               &server));
    const std::string text = server ? utf8Of(CXString(server)) : "(null)";
    if (server) uStringDispose(server);
    return text;
  }
  // Replaces the whole list. A failed assertion here leaves only this method, and the calling test
  // goes on.
  void load(const std::vector<CInterfacePtr<IPack>>& entries) {
    ASSERT_EQ(kcomSuccess, managerInterface->setRemoteAssetStoreListPack(listPack(entries)));
  }
};

TEST_F(RemoteAssetStores, OnlyTheDesktopClientsWithBothPreferencesDiscover) {
  const struct {
    const char* product;
    u16 kind;
    bool server;
    int broadcastASM;
    int discoveries;
  } cases[] = {
      {"VelmoraClient", kupdKindDesktopClient, false, 1, 1}, {"VelmoraJavaClasses", kupdKindDesktopClient, false, 1, 1},
      {"VelmoraServer", kupdKindTarnisServer, true, 1, 0},   {"VelmoraTool", 0, false, 1, 0},
      {"VelmoraClient", kupdKindDesktopClient, false, 0, 0},
  };
  int before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.broadcastASM));
    start(c.product, c.kind, c.server, c.broadcastASM);
    tick(1);
    tick(kDiscoveryPeriod);
    // Two per product that discovers: one at the first tick and one a full period later. The count
    // runs on across start(), so only the difference from the previous case is compared.
    EXPECT_EQ(c.discoveries * 2, connections.discoveries() - before);
    before = connections.discoveries();
  }
}

TEST_F(RemoteAssetStores, DiscoveryReadsOneAnswerPerTickAndRefreshesKnownHosts) {
  start();
  // Each answer is a host, a port and an optional second address. The third names the same machine
  // as the second, with the two addresses exchanged.
  connections.answers = {{"host-a", 9287, ""}, {"host-b", 9287, "10.0.0.2"}, {"10.0.0.2", 9287, "host-b"}};
  tick(0.5);  // the first tick discovers at once
  EXPECT_EQ(1, connections.discoveries());
  // 0.2 seconds after the discovery is too early to read an answer; with the next tick it is 0.6
  // seconds and exactly one is read.
  tick(0.2);
  EXPECT_TRUE(listed().empty());
  tick(0.4);
  // An answer without a second address is listed with its own address in both places.
  EXPECT_EQ(std::vector<std::string>{"host-a:9287|host-a:9287|0"}, listed());
  tick(0.5);
  ASSERT_EQ(2u, listed().size());
  EXPECT_EQ("host-b:9287|10.0.0.2:9287|0", listed()[1]);

  // The entry connected through its alternate keeps its proxy when an
  // answer names it under its other address.
  RemoteASMDouble& b = proxyAt("10.0.0.2:9287");
  // Only the numeric address is reachable, so this look-up by name has to connect through the
  // alternate.
  ASSERT_EQ(1, find("host-b:9287"));
  tick(0.5);
  EXPECT_EQ("10.0.0.2:9287|host-b:9287|0", listed()[1]);
  ASSERT_EQ(1, find("host-b:9287"));
  EXPECT_EQ(1u, connections.connects().size());
  EXPECT_EQ(1, connections.discoveries());
  // The second look-up only asked the proxy whether it had closed and then used it again, which
  // agrees with the single connection counted above.
  EXPECT_EQ(std::vector<std::string>{"hasClosed"}, b.calls());
}

TEST_F(RemoteAssetStores, EachCycleAgesTheListAndDropsClosedProxies) {
  start();
  connections.answers = {{"host-a", 1, ""}, {"host-b", 1, ""}};
  tick(0.5);
  tick(0.5);
  tick(0.5);
  ASSERT_EQ(2u, listed().size());
  RemoteASMDouble& b = proxyAt("host-b:1");
  // The look-up gives host-b a proxy, without which there would be nothing to find closed; host-a
  // stays unconnected and can leave the list by age alone.
  ASSERT_EQ(1, find("host-b:1"));
  b.closed = true;
  tick(kDiscoveryPeriod);
  EXPECT_EQ(std::vector<std::string>{"host-a:1|host-a:1|0"}, listed());
  // An entry lives for ten cycles. The tick above was the first and this loop runs cycles 2 to 9,
  // so host-a is still listed after nine and goes with the tenth. With the discovery of the very
  // first tick that makes 11.
  for (int cycle = 2; cycle < 10; ++cycle) tick(kDiscoveryPeriod);
  EXPECT_EQ(1u, listed().size());
  tick(kDiscoveryPeriod);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(11, connections.discoveries());
}

TEST_F(RemoteAssetStores, ATickWhileAnotherThreadHoldsTheListIsSkipped) {
  start();
  RemoteASMDouble& held = proxyAt("host:1");
  ASSERT_EQ(kcomSuccess, manager->setPreferredServer(CXString("host:1"), CXString("host:1")));
  // Connects the entry before the hook is set, so that the next look-up has a proxy to ask and
  // will stop inside that question.
  ASSERT_EQ(1, find("host:1"));
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> armed{true};
  held.whileAsked = [&] {
    // Only the first question blocks. Later ones must pass straight through, and setting the
    // promise a second time would throw.
    if (!armed.exchange(false)) return;
    entered.set_value();
    released.wait();
  };
  std::thread holder([&] { find("host:1"); });
  // Waits until the other thread is really inside the look-up and holds the list; without this the
  // tick could run first and prove nothing.
  entered.get_future().wait();
  const auto before = std::chrono::steady_clock::now();
  tick(1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(0, connections.discoveries());
  // Must come before the join, since the thread is waiting for it.
  release.set_value();
  holder.join();
  tick(1);
  // The skipped tick did not use up the discovery: the next free tick makes it at once.
  EXPECT_EQ(1, connections.discoveries());
}

TEST_F(RemoteAssetStores, TheConnectedServerIsKeptConnectedAndItsServersListed) {
  // Discovery is switched off, so every entry seen below comes from the preferred server or from
  // its server list.
  start("VelmoraClient", kupdKindDesktopClient, false, 0);
  RemoteASMDouble& connected = proxyAt("srv:9287");
  // One record per case: name and ip; an empty name, where the ip fills both places; no ip and
  // port 0, where the name fills both and no port is added; and neither name nor ip, which gives
  // no entry.
  connected.serverList = listPack({server("alpha", "10.0.0.1", 9287), server("", "10.0.0.2", 9287),
                                   server("beta", nullptr, 0), server(nullptr, nullptr, 9287)});
  ASSERT_EQ(kcomSuccess, manager->setPreferredServer(CXString("srv:9287"), CXString("10.0.0.9:9287")));
  const std::vector<std::string> expected = {"10.0.0.9:9287|srv:9287|0", "alpha:9287|10.0.0.1:9287|0",
                                             "10.0.0.2:9287|10.0.0.2:9287|0", "beta|beta|0"};
  CXString alternate;
  // This call is what makes the manager connect and read the server list. It also shows that an
  // entry is found by either of its addresses and answers with the other.
  ASSERT_EQ(kcomSuccess, manager->getAlternateRemoteModuleAddress(CXString("srv:9287"), &alternate));
  EXPECT_EQ("10.0.0.9:9287", utf8Of(alternate));
  EXPECT_EQ(expected, listed());
  ASSERT_EQ(1u, connections.connects().size());
  // The only attempt goes to the alternate address; the numeric one in first place is not tried.
  EXPECT_EQ("srv:9287", connections.connects()[0].address);
  // With more than one entry the step does nothing.
  connected.clearCalls();
  ASSERT_EQ(kcomSuccess, manager->getAlternateRemoteModuleAddress(CXString("alpha:9287"), &alternate));
  EXPECT_EQ("10.0.0.1:9287", utf8Of(alternate));
  EXPECT_TRUE(connected.calls().empty());
}

TEST_F(RemoteAssetStores, AClosedConnectedServerIsReconnectedThroughItsAlternate) {
  start("VelmoraServer", kupdKindTarnisServer, true, 1);
  RemoteASMDouble& first = proxyAt("srv:1");
  load({entry("10.0.0.9:1", "srv:1", 0)});
  CXString alternate;
  // "x" is in no entry and the call still succeeds; it is made only to run the step that keeps the
  // connected server connected.
  ASSERT_EQ(kcomSuccess, manager->getAlternateRemoteModuleAddress(CXString("x"), &alternate));
  first.closed = true;
  // Puts a new double under the same address, so that the calls recorded below can only come from
  // the second connection.
  connections.reachable.erase("srv:1");
  RemoteASMDouble& second = proxyAt("srv:1");
  ASSERT_EQ(kcomSuccess, manager->getAlternateRemoteModuleAddress(CXString("x"), &alternate));
  EXPECT_EQ(2u, connections.connects().size());
  // The new proxy is asked for its server list straight away, and not first whether it has closed.
  EXPECT_EQ((std::vector<std::string>{"gSLs"}), second.calls());
}

TEST_F(RemoteAssetStores, AConnectionLogsInAsTheManagersUserAndTriesAgainWithoutThePort) {
  start();
  // Only the bare name is reachable, so the attempt with the port has to fail first.
  RemoteASMDouble& proxy = proxyAt("host");
  CInterfacePtr<IRemoteASM> made;
  ASSERT_EQ(kcomSuccess, manager->connectToRemoteASM(CXString("host:9287"), &made));
  EXPECT_EQ(static_cast<IRemoteASM*>(&proxy), static_cast<IRemoteASM*>(made));
  EXPECT_EQ(1, proxy.initializedWithEverything);
  const std::vector<tConnectCall> calls = connections.connects();
  ASSERT_EQ(2u, calls.size());
  // Both attempts carry the same user, password and time limit; only the address differs.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(i ? "host" : "host:9287", calls[i].address);
    EXPECT_EQ("ann", calls[i].login);
    EXPECT_EQ("{5E5E5E5E-0000-4000-8000-000000000002}", calls[i].guid);
    EXPECT_EQ("secret", calls[i].password);
    EXPECT_EQ(10000u, calls[i].timeoutMs);
  }
  // Emptied first, so that the last check shows the failed call put nothing into it.
  made = nullptr;
  EXPECT_NE(kcomSuccess, manager->connectToRemoteASM(CXString("elsewhere"), &made));
  EXPECT_FALSE(made);
}

TEST_F(RemoteAssetStores, AServerConnectsToNoUnknownHostAClientDoesUnderItsNames) {
  start("VelmoraServer", kupdKindTarnisServer, true, 1);
  proxyAt("pc:1");
  uerResetError();
  // The host is reachable, yet a server product refuses it with error 86 and makes no attempt,
  // because it is not in the list.
  EXPECT_EQ(0, find("pc:1"));
  EXPECT_EQ(86u, takeError());
  EXPECT_TRUE(connections.connects().empty());

  start();
  // What the connection manager reports for the host, by name and by number. These two become the
  // new entry's address and alternate instead of the text that was asked for.
  connections.nameOf["pc:1"] = "pc.example:1";
  connections.numericOf["pc:1"] = "10.0.0.5:1";
  tRemoteAssetStoreMgrDesc found;
  ASSERT_EQ(1, find("pc:1", &found));
  EXPECT_EQ("pc.example:1", utf8Of(found.address));
  EXPECT_EQ("10.0.0.5:1", utf8Of(found.alternateAddress));
  EXPECT_EQ(10, found.timeToLive);
  EXPECT_EQ(std::vector<std::string>{"pc.example:1|10.0.0.5:1|0"}, listed());
}

TEST_F(RemoteAssetStores, AnEntryThatCannotBeReconnectedGoes) {
  start();
  RemoteASMDouble& proxy = proxyAt("10.0.0.5:1");
  load({entry("pc:1", "10.0.0.5:1", 0), entry("other", "other", 0)});
  ASSERT_EQ(1, find("pc:1"));
  proxy.hasClosedFails = true;  // counts as open
  ASSERT_EQ(1, find("pc:1"));
  EXPECT_EQ(1u, connections.connects().size());
  proxy.hasClosedFails = false;
  proxy.closed = true;
  // With the proxy closed and nothing reachable, the next look-up can neither reuse nor replace
  // the connection. It then fails with error 86 and removes this entry, while "other", which was
  // not asked for, stays.
  connections.reachable.clear();
  uerResetError();
  EXPECT_EQ(0, find("pc:1"));
  EXPECT_EQ(86u, takeError());
  EXPECT_EQ(std::vector<std::string>{"other|other|0"}, listed());
}

TEST_F(RemoteAssetStores, TheNextServerWithAModuleIsTheFirstAfterTheGivenOneThatHasIt) {
  start("VelmoraClient", kupdKindDesktopClient, false, 0);
  RemoteASMDouble& a = proxyAt("a");
  proxyAt("b");
  proxyAt("c");
  a.hasModule = false;
  load({entry("a", "a", 0), entry("b", "b", 0), entry("unreachable", "gone", 0), entry("c", "c", 0)});
  uerResetError();
  // A null start means the beginning of the list; "a" is passed over because it lacks the module.
  EXPECT_EQ("b", next(nullptr));
  // The unreachable entry lies between "b" and "c": the search fails to connect to it, removes it
  // and goes on to "c".
  EXPECT_EQ("c", next("b"));
  EXPECT_EQ("", next("c"));
  // A start that is not in the list gives the end, not the first server.
  EXPECT_EQ("", next("not-listed"));
  // Failing to connect on the way is part of the search and leaves no error behind.
  EXPECT_EQ(0u, takeError());
  // Lacking the module does not cost "a" its entry; only the host that could not be reached is
  // gone.
  EXPECT_EQ((std::vector<std::string>{"a|a|0", "b|b|0", "c|c|0"}), listed());
}

TEST_F(RemoteAssetStores, APreferredServerComesFirstUnderItsNumericAddress) {
  start("VelmoraClient", kupdKindDesktopClient, false, 0);
  connections.numericOf["srv:9287"] = "10.0.0.9:9287";
  load({entry("x", "x", 0)});
  ASSERT_EQ(kcomSuccess, manager->setPreferredServer(CXString("srv:9287"), CXString("srv:9287")));
  EXPECT_EQ((std::vector<std::string>{"10.0.0.9:9287|srv:9287|0", "x|x|0"}), listed());
  // An entry that is already listed moves to the front and is not added twice.
  ASSERT_EQ(kcomSuccess, managerInterface->setPreferredServer(CXString("x"), CXString("x")));
  EXPECT_EQ((std::vector<std::string>{"x|x|0", "10.0.0.9:9287|srv:9287|0"}), listed());
  // The entry can be named by either of its addresses, and both lead to the same one. The last
  // step of each round puts "x" in front again, so that the next form has something to move.
  for (const char* form : {"srv:9287", "10.0.0.9:9287"}) {
    ASSERT_EQ(kcomSuccess, manager->setPreferredServer(CXString(form), CXString(form)));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.9:9287|srv:9287|0", "x|x|0"}), listed()) << form;
    ASSERT_EQ(kcomSuccess, manager->setPreferredServer(CXString("x"), CXString("x")));
  }
}

TEST_F(RemoteAssetStores, TheListPackRoundTripsWithoutProxies) {
  start("VelmoraClient", kupdKindDesktopClient, false, 0);
  RemoteASMDouble& proxy = proxyAt("b");
  load({entry("a", "b", 1), entry("c", "d", 0)});
  EXPECT_EQ((std::vector<std::string>{"a|b|1", "c|d|0"}), listed());
  ASSERT_EQ(1, find("a"));
  EXPECT_EQ(1u, connections.connects().size());
  // A new pack drops the proxies with the entries.
  const u32 held = proxy.references();
  load({entry("a", "b", 1)});
  // The manager has given up its reference along with the old entry, so the look-up below must
  // connect again although address and alternate are unchanged.
  EXPECT_LT(proxy.references(), held);
  tRemoteAssetStoreMgrDesc found;
  ASSERT_EQ(1, find("a", &found));
  EXPECT_EQ(2u, connections.connects().size());
  EXPECT_EQ(10, found.timeToLive);
}

// Every call from many threads ends while the list ages, reconnects and
// is replaced under them.
TEST_F(RemoteAssetStores, CallsFromManyThreadsEndWhileTheListChanges) {
  start();
  const std::vector<const char*> hosts = {"a", "b", "c"};
  for (const char* host : hosts) proxyAt(host);
  // Looked up once, before the threads start, so that the map itself is not touched while they
  // run.
  RemoteASMDouble& flaky = *connections.reachable["b"];
  const auto reload = [&] {
    // "gone" has no double, so each reload brings back an entry that fails to connect and is then
    // removed.
    load({entry("a", "a", 0), entry("b", "b", 0), entry("c", "c", 0), entry("gone", "gone", 0)});
  };
  reload();
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&, t] {
      while (!stop) {
        tRemoteAssetStoreMgrDesc found;
        // Eight callers share three hosts: callers 0, 3 and 6 ask for "a", 1, 4 and 7 for "b", and
        // 2 and 5 for "c", so each entry is contended.
        manager->remoteAssetStores().findRemoteASM(CXString(hosts[t % 3]), &found);
        unsigned short* server = nullptr;
        // The string belongs to the caller only if the call succeeded and gave one.
        if (!comFailed(manager->getNextRemoteModule(kModule, nullptr, &server)) && server) uStringDispose(server);
        CInterfacePtr<IAssetAccess> access;
        manager->getRemoteAssetAccess(nullptr, &access);
        // Look-ups may well fail while the list changes, so their errors are dropped; what counts
        // is that each call returns.
        uerResetError();
      }
    });
  }
  // Each round ages the list and switches "b" between open and closed, and every fourth round, ten
  // times in all, replaces the whole list.
  for (int round = 0; round < 40; ++round) {
    tick(kDiscoveryPeriod);
    flaky.closed = !flaky.closed;
    if (round % 4 == 0) reload();
  }
  // Has to be set before the joins, as the callers loop until they see it. No result is compared:
  // a deadlock would show as a join that does not end.
  stop = true;
  for (std::thread& caller : callers) caller.join();
}

}  // namespace
