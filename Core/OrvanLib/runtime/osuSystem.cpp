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

namespace {

CXString lookUpUserName(uid_t user) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> strings(16384);
  if (getpwuid_r(user, &entry, strings.data(), strings.size(), &found) != 0 || !found) return CXString();
  return CXString(found->pw_name);
}

}  // namespace

// Looking the name up reads the user database (a file, or a directory
// service): each thread does so once per effective user, as records added
// one by one each ask for it.
CXString osuGetUserName() {
  thread_local bool known = false;
  thread_local uid_t knownUser = 0;
  thread_local CXString name;
  const uid_t user = geteuid();
  if (!known || knownUser != user) {
    name = lookUpUserName(user);
    knownUser = user;
    known = true;
  }
  return name;
}
