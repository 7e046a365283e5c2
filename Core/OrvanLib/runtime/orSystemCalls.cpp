// Serialised system calls: each takes its own lock, calls the system and
// copies the result out of the C library's static storage before the lock is
// released. realpath into the caller's buffer keeps no static storage and
// needs no lock: every cataloging thread resolves its files' paths, and one
// lock made them wait for each other.
//
// The C library resolves a path one name at a time, a readlink for each
// folder on the way, and every access of a cataloged file resolves its own:
// the kernel already holds the resolved name of an opened file, so one open
// without reading rights (O_PATH) and one readlink of its descriptor give
// the same answer at any depth.

#include "orSystemCalls.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCthSimpleLock.h"

namespace {

// Runs `call` under `lock`; `failed` when the lock cannot be taken.
template <class Result, class Call>
Result serialised(CCthSimpleLock& lock, Result failed, Call call) {
  if (!lock.lock()) return failed;
  const Result result = call();
  lock.unlock();
  return result;
}

// Copies the record `found` (null: none) into `out`.
template <class Record>
Record* copyRecord(const Record* found, Record* out) {
  if (!found) return nullptr;
  *out = *found;
  return out;
}

// A directory entry is only as long as its name: the C library's buffer may
// end closer after a short one than a whole record, so no more than the
// entry's own length is copied.
struct dirent* copyEntry(const struct dirent* found, struct dirent* out) {
  if (!found) return nullptr;
  std::memcpy(out, found, found->d_reclen < sizeof *out ? found->d_reclen : sizeof *out);
  return out;
}

// What the kernel says of the name of the file `path` leads to.
enum class tKernelName { kResolved, kMissing, kAskTheLibrary };

// The kernel's name into `resolved` (PATH_MAX bytes). A path that cannot be
// opened leads nowhere realpath could follow (the same search rights, the
// same missing names), unless the process is out of descriptors; a name the
// kernel gives for a file removed since it was opened or one outside this
// process's root is left to the library.
tKernelName kernelResolvedPath(const char* path, char* resolved) {
  const int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return errno == EMFILE || errno == ENFILE ? tKernelName::kAskTheLibrary : tKernelName::kMissing;
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, resolved, PATH_MAX - 1);
  close(fd);
  if (length <= 0 || length >= PATH_MAX - 1 || resolved[0] != '/') return tKernelName::kAskTheLibrary;
  resolved[length] = '\0';
  constexpr char kRemoved[] = " (deleted)";
  constexpr size_t kRemovedLength = sizeof kRemoved - 1;
  const bool removed = size_t(length) >= kRemovedLength && std::strcmp(resolved + length - kRemovedLength, kRemoved) == 0;
  return removed ? tKernelName::kAskTheLibrary : tKernelName::kResolved;
}

}  // namespace

char* or_realpath(const char* path, char* resolved) {
  if (!path || !resolved) return realpath(path, resolved);
  switch (kernelResolvedPath(path, resolved)) {
    case tKernelName::kResolved:
      return resolved;
    case tKernelName::kMissing:
      return nullptr;
    case tKernelName::kAskTheLibrary:
      break;
  }
  return realpath(path, resolved);
}

int or_getpwnam(const char* name, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = '\0';
  static CCthSimpleLock lock;
  return serialised<int>(lock, 0, [&] {
    const struct passwd* entry = getpwnam(name);
    if (!entry || !entry->pw_passwd) return 0;
    strncpy(out, entry->pw_passwd, size_t(size) - 1);
    out[size - 1] = '\0';
    return 1;
  });
}

struct passwd* or_getpwuid(uid_t uid, struct passwd* out) {
  static CCthSimpleLock lock;
  return serialised<struct passwd*>(lock, nullptr, [&] { return copyRecord(getpwuid(uid), out); });
}

struct hostent* or_gethostbyname(const char* name, struct hostent* out) {
  static CCthSimpleLock lock;
  return serialised<struct hostent*>(lock, nullptr, [&] { return copyRecord(gethostbyname(name), out); });
}

struct hostent* or_gethostbyaddr(const void* address, int length, int type, struct hostent* out) {
  static CCthSimpleLock lock;
  return serialised<struct hostent*>(lock, nullptr,
                                     [&] { return copyRecord(gethostbyaddr(address, socklen_t(length), type), out); });
}

struct dirent* or_readdir(DIR* dir, struct dirent* out) {
  static CCthSimpleLock lock;
  return serialised<struct dirent*>(lock, nullptr, [&] { return copyEntry(readdir(dir), out); });
}
