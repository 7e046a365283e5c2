// The local-host test and the address comparisons of the remote
// asset-store managers (LocalAddresses.h). The machine's interface
// addresses come from getifaddrs.

#include "assetstoremgr/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "CPrefs.h"
#include "CStdVector.h"
#include "uerErrors.h"

namespace {

constexpr char kLocalAddressesKey[] = "{D96F9A37-53FA-486e-ACE3-5967A673C237}";
constexpr unsigned kMaxCachedAddresses = 10;
// Text bytes without the closing zero, for which the buffer has one byte more.
constexpr unsigned kMaxHostBytes = 1024;

struct tInterfaceAddresses {
  // Rows below `count` are filled and distinct; the rest are empty and must not be compared.
  unsigned count = 0;
  char texts[kMaxCachedAddresses][INET_ADDRSTRLEN] = {};
};

void readInterfaceAddresses(tInterfaceAddresses* cache) {
  ifaddrs* interfaces = nullptr;
  // The cache then stays empty, and only the loopback test and the preference can still find a
  // local address.
  if (getifaddrs(&interfaces) != 0) return;
  for (const ifaddrs* it = interfaces; it && cache->count < kMaxCachedAddresses; it = it->ifa_next) {
    // An interface may come without an address, so the pointer is tested before its family is
    // read.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    // The address lies in memory in network byte order, so its bytes are already in the order of
    // the dotted text: 192, 168, 0, 7 for 192.168.0.7.
    const unsigned char* const bytes =
        reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr);
    char text[INET_ADDRSTRLEN];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    bool known = false;
    // An address found on two interfaces takes one row, which leaves the ten rows to different
    // addresses.
    for (unsigned i = 0; i < cache->count && !known; ++i) known = std::strcmp(cache->texts[i], text) == 0;
    if (!known) std::memcpy(cache->texts[cache->count++], text, sizeof text);
  }
  freeifaddrs(interfaces);
}

// Filled once; a caller that comes while another fills it waits, so that
// no caller sees a half-filled cache.
const tInterfaceAddresses& interfaceAddresses() {
  static tInterfaceAddresses cache;
  static std::once_flag filled;
  std::call_once(filled, readInterfaceAddresses, &cache);
  return cache;
}

// Compares texts, so a host matches only in the plain dotted form that the cache holds, without
// leading zeros.
bool isInterfaceAddress(const char* host) {
  const tInterfaceAddresses& cache = interfaceAddresses();
  for (unsigned i = 0; i < cache.count; ++i) {
    if (std::strcmp(cache.texts[i], host) == 0) return true;
  }
  return false;
}

bool isConfiguredLocalName(const char* host) {
  CPrefs prefs;
  // Looked up on each call, unlike the interface addresses, which are read once.
  const CXString configured = prefs.getPrefString(kLocalAddressesKey, CXString());
  CStdVector<CXString> items;
  if (configured.isEmpty() || !configured.getTokens(CXString(" ,;\t"), &items)) return false;
  const CXString wanted(host);
  for (unsigned i = 0; i < items.size(); ++i) {
    CXString item;
    items.get(i, &item);
    // Empty items, as between two separators in a row, are passed over, so an empty host does not
    // match them.
    if (!item.isEmpty() && item == wanted) return true;
  }
  return false;
}

// "server:80" gives "server"; a text without a colon comes back whole.
CXString beforeFirstColon(const CXString& text) {
  const int colon = text.indexOf(':');
  return colon < 0 ? text : text.substring(0, u32(colon));
}

}  // namespace

int oneIsLocalAddress(const CXString& address) {
  char host[kMaxHostBytes + 1] = {};
  {
    // A text longer than the buffer is cut, and the scope keeps the error of that cut from being
    // reported.
    CuerSilentScope longerTextsAreCut;
    address.getChars(host, sizeof host);
  }
  host[kMaxHostBytes] = 0;
  if (char* const colon = std::strchr(host, ':')) *colon = 0;
  if (std::strcmp(host, "127.0.0.1") == 0 || isInterfaceAddress(host)) return 1;
  // The preference comes last, so it is read only when the cheaper tests found nothing.
  return isConfiguredLocalName(host) ? 1 : 0;
}

int hostsAreEqual(const CXString& a, const CXString& b, int withoutPort) {
  if (!withoutPort) return a == b ? 1 : 0;
  return beforeFirstColon(a) == beforeFirstColon(b) ? 1 : 0;
}

int isRealIPAddress(const CXString& text) {
  int parts[4] = {};
  if (std::sscanf(text.getUTF8String().c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
    return 0;
  }
  const bool any = parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0;
  const bool loopback = parts[0] == 127 && parts[1] == 0 && parts[2] == 0 && parts[3] == 1;
  return any || loopback ? 0 : 1;
}
