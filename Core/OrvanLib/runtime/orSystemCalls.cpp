// Serialised system calls: each takes its own lock, calls the system and
// copies the result out of the C library's static storage before the lock is
// released. realpath into the caller's buffer keeps no static storage and
// needs no lock: every cataloging thread resolves its files' paths, and one
// lock made them wait for each other.

#include "orSystemCalls.h"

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

}  // namespace

char* or_realpath(const char* path, char* resolved) { return realpath(path, resolved); }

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
