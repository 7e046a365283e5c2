// The hardware IDs of this computer (secHardwareIDs.h), from the link-level
// addresses that getifaddrs reports.

#include "secHardwareIDs.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace {

// An address of at most five bytes (such as none at all) names no
// hardware.
constexpr unsigned kShortestAddress = 6;

// The ID of one interface, when it yields one.
bool idOfInterface(const ifaddrs& entry, unsigned* id) {
  if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_PACKET || (entry.ifa_flags & IFF_LOOPBACK)) return false;
  const auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
  const unsigned length = link->sll_halen;
  if (length < kShortestAddress || length > sizeof link->sll_addr) return false;
  const unsigned char* last = link->sll_addr + length - 4;
  *id = unsigned(last[0]) << 24 | unsigned(last[1]) << 16 | unsigned(last[2]) << 8 | unsigned(last[3]);
  return true;
}

}  // namespace

int secGetHardwareIDs(CSimpleListOf<unsigned>* ids) {
  const int before = ids->count;
  ifaddrs* interfaces = nullptr;
  int grown = 1;
  if (getifaddrs(&interfaces) == 0) {
    for (const ifaddrs* entry = interfaces; entry && grown; entry = entry->ifa_next) {
      unsigned id = 0;
      if (idOfInterface(*entry, &id)) grown = ids->append(id);
    }
    freeifaddrs(interfaces);
  }
  if (grown && ids->count == before) grown = ids->append(ksecFallbackHardwareID);
  return grown;
}
