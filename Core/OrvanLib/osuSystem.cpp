// System helpers: random numbers, byte order, system version, login name
// and processor count.

#include "osuSystem.h"

#include <arpa/inet.h>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int osuRandom() { return rand(); }

unsigned osuLongHostToNet(unsigned value) { return htonl(value); }

unsigned osuLongNetToHost(unsigned value) { return ntohl(value); }

unsigned osuShortHostToNet(unsigned value) { return htons(uint16_t(value)); }

unsigned osuShortNetToHost(unsigned value) { return ntohs(uint16_t(value)); }

unsigned osuGetSystemVersion() { return 0; }

int osuGetNumberOfProcessors() {
  cpu_set_t available;
  if (sched_getaffinity(0, sizeof available, &available) == 0 && CPU_COUNT(&available) > 0) {
    return CPU_COUNT(&available);
  }
  const long installed = sysconf(_SC_NPROCESSORS_CONF);
  return installed < 1 ? 1 : int(installed);
}

CXString osuGetUserName() {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> strings(16384);
  if (getpwuid_r(geteuid(), &entry, strings.data(), strings.size(), &found) != 0 || !found) return CXString();
  return CXString(found->pw_name);
}
