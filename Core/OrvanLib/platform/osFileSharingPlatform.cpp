// The machine's side of the file-sharing information: the record of fixed
// places and the host name and interface addresses from the C library.

#include "osFileSharingPlatform.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

// Builds one process-wide record on the first call, with the two system queries below as its
// replaceable defaults. Callers share it by reference, so a changed member affects later users.
tFileSharingPlatform& osFileSharingPlatform() {
  static tFileSharingPlatform platform = [] {
    tFileSharingPlatform initial;
    initial.hostName = osSystemHostName;
    initial.localAddresses = osSystemLocalAddresses;
    return initial;
  }();
  return platform;
}

std::string osSystemHostName() {
  // The zeroed array and the byte held back keep the name terminated even if it is cut.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::vector<std::string> osSystemLocalAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    // Network byte order puts the first octet first in memory, whatever the host's order.
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
    char dotted[16];
    snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    if (std::string(dotted) != "127.0.0.1") addresses.push_back(dotted);
  }
  freeifaddrs(interfaces);
  return addresses;
}
