// Address texts, the address object, the socket-address helpers and the
// host-name cache. No name here needs the network: reverse lookups are the
// test's own, forward ones stay on this machine.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "TestStrings.h"
#include "transport/HostNameCache.h"
#include "transport/SocketAddress.h"
#include "transport/TransportTestSupport.h"

namespace {

std::string textOf(IAddress* address) {
  CXString text;
  EXPECT_EQ(0, address->getAsString(&text));
  return utf8Of(text);
}

tSocketAddress ipv4(const char* dotted, u16 port = 0) {
  tSocketAddress address;
  initAddress(&address, port);
  inet_pton(AF_INET, dotted, &address.sin_addr);
  return address;
}

struct tParseCase {
  const char* text;
  int silent;
  int succeeds;
  unsigned error;  // 0: none recorded
  const char* host;
  u16 port;
};

TEST(ParseAddrString, GivesThePartsOrTheErrorOfEachText) {
  takeErrorDetails();
  const tParseCase cases[] = {
      {"h:80", 0, 1, 0, "h", 80},
      {"h:80x", 0, 1, 0, "h", 80},
      {"h:abc", 0, 0, 22, "", 0},
      {"h:abc", 1, 0, 0, "", 0},
      {"", 0, 0, 22, "", 0},
      {":80", 0, 0, 22, "", 0},
      {"h", 0, 0, 10, "h", 7},
      {"h", 1, 1, 0, "h", 7},
      {"h:", 0, 0, 10, "h", 7},
      {"h:", 1, 1, 0, "h", 7},
      {"h:70000", 0, 1, 0, "h", u16(70000)},
      {"h: -1", 0, 1, 0, "h", 65535},
      {"h:1:2", 0, 1, 0, "h", 1},
      {"h:99999999999999999999", 0, 1, 0, "h", u16(1661992959u)},
  };
  for (const tParseCase& test : cases) {
    CXString host("before");
    u16 port = 7;
    EXPECT_EQ(test.succeeds, parseAddrString(CXString(test.text), &host, &port, test.silent)) << test.text;
    EXPECT_EQ(test.error, takeErrorDetails().number) << test.text;
    EXPECT_EQ(test.host, utf8Of(host)) << test.text;
    EXPECT_EQ(test.port, port) << test.text;
  }
  u16 port = 0;
  EXPECT_EQ(0, parseAddrString(CXString("h:1"), nullptr, &port, 0));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST(AddressObject, SetFromStringKeepsWhatItReadEvenWhenItFails) {
  struct {
    const char* text;
    bool succeeds;
    const char* result;
  } const cases[] = {
      {"server:9287", true, "server:9287"}, {"h:", true, "h:0"},      {"h", false, "h:0"}, {"h:80x", false, "h:80"},
      {"1234", true, "1234:1234"},          {"h:65537", true, "h:1"},
  };
  for (const auto& test : cases) {
    CInterfacePtr<IAddress> address = newAddress("");
    EXPECT_EQ(test.succeeds ? 0 : kcomFailure, address->setFromString(CXString(test.text))) << test.text;
    EXPECT_EQ(test.succeeds ? 0u : 22u, takeErrorDetails().number) << test.text;
    EXPECT_EQ(test.result, textOf(address)) << test.text;
  }
  CInterfacePtr<IAddress> address = newAddress("");
  EXPECT_EQ(kcomFailure, address->getAsString(nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, address->getHostAddressAsString(nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST(SocketAddresses, FourNumbersAreTakenWhereTheSystemsParserGivesUp) {
  tSocketAddress address;
  EXPECT_EQ(0, addressStringToAddress("255.255.255.255", &address));
  ASSERT_EQ(1, getHostAddress(CXString("255.255.255.255"), &address));
  EXPECT_EQ(htonl(INADDR_BROADCAST), address.sin_addr.s_addr);
  EXPECT_EQ(0, address.sin_port);
  EXPECT_EQ("255.255.255.255:0", utf8Of(getAddressString(address)));
  const char* refused[] = {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d", "0001.2.3.4", ""};
  for (const char* text : refused) EXPECT_EQ(0, fourNumberAddress(text, &address)) << text;
  ASSERT_EQ(1, fourNumberAddress("10.0.0.1", &address));
  EXPECT_EQ("10.0.0.1:0", utf8Of(getAddressString(address)));
}

TEST(SocketAddresses, HostsResolveOnThisMachine) {
  tSocketAddress address;
  ASSERT_EQ(1, initAddressHost(&address, 9287, CXString("127.0.0.1")));
  EXPECT_EQ("127.0.0.1:9287", utf8Of(getAddressString(address)));
  ASSERT_EQ(1, initAddressHost(&address, 80, CXString("localhost")));
  EXPECT_EQ("127.0.0.1:80", utf8Of(getAddressString(address)));
  CInterfacePtr<IAddress> object = newAddress("127.0.0.1:4000");
  ASSERT_EQ(1, makeSocketAddress(object, &address));
  EXPECT_EQ("127.0.0.1:4000", utf8Of(getAddressString(address)));
  EXPECT_EQ(0, makeSocketAddress(nullptr, &address));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

unsigned g_now = 1000;
int g_lookups = 0;

unsigned testClock() { return g_now; }

int failingLookup(const tSocketAddress&, CXString*) {
  ++g_lookups;
  return 0;
}

int namingLookup(const tSocketAddress&, CXString* name) {
  ++g_lookups;
  *name = "host.example";
  return 1;
}

TEST(HostNames, AFailedReverseLookupGivesTheTextAndIsNotRepeatedFor20Seconds) {
  CHostNameCache cache(testClock);
  g_now = 1000;
  g_lookups = 0;
  EXPECT_EQ("10.1.2.3", utf8Of(getHostName(CXString("10.1.2.3"), cache, failingLookup)));
  g_now = 1020;
  EXPECT_EQ("10.1.2.3", utf8Of(getHostName(CXString("10.1.2.3"), cache, failingLookup)));
  EXPECT_EQ(1, g_lookups);
  g_now = 1021;
  EXPECT_EQ("host.example", utf8Of(getHostName(CXString("10.1.2.3"), cache, namingLookup)));
  EXPECT_EQ(2, g_lookups);
  g_now = 1021 + 3600;
  EXPECT_EQ("host.example", utf8Of(getHostName(CXString("10.1.2.3"), cache, namingLookup)));
  EXPECT_EQ(2, g_lookups);
  EXPECT_EQ("a-name", utf8Of(getHostName(CXString("a-name"), cache, namingLookup)));
  EXPECT_EQ(2, g_lookups);
}

TEST(HostNames, AFullCacheOverwritesTheEntryThatExpiresFirst) {
  CHostNameCache cache(testClock);
  g_now = 5000;
  for (u32 index = 0; index < CHostNameCache::kEntries; ++index) {
    const std::string dotted = "10.0.0." + std::to_string(index);
    cache.add(CXString(("n" + std::to_string(index)).c_str()), ipv4(dotted.c_str()), index == 5);
    ++g_now;
  }
  cache.add(CXString("newest"), ipv4("10.0.1.1"), 0);
  CXString name;
  EXPECT_EQ(0, cache.findName(ipv4("10.0.0.5"), &name));
  EXPECT_EQ(1, cache.findName(ipv4("10.0.1.1"), &name));
  EXPECT_EQ("newest", utf8Of(name));
  // The same address keeps its entry, renamed.
  cache.add(CXString("renamed"), ipv4("10.0.0.0"), 0);
  tSocketAddress address;
  EXPECT_EQ(0, cache.findAddress(CXString("n0"), &address));
  ASSERT_EQ(1, cache.findAddress(CXString("renamed"), &address));
  EXPECT_EQ("10.0.0.0:0", utf8Of(getAddressString(address)));
  g_now += 3601;
  EXPECT_EQ(0, cache.findAddress(CXString("renamed"), &address));
}

}  // namespace
