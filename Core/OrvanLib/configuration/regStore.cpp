// The registry store of the process and its file. Relies on the file layer
// to replace the file whole (ofiReplaceFile): every save writes a new file
// beside the old one and renames it over it, so a process that reads the
// file by path sees one complete store or another, never a mixture, and
// notices another process's save by the file's identity (device, inode,
// size, modification time in nanoseconds).

#include "regStore.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CPackOwner.h"
#include "CRegistry.h"
#include "CXString.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "oslSystemLog.h"
#include "ospAppFolders.h"
#include "regChanges.h"
#include "regKeyTree.h"
#include "runtime/ofiInternal.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

// The error of a module lock that cannot be taken.
constexpr int kLockFailed = 508;
// How long a damaged file is given before it is read the second time.
constexpr std::chrono::milliseconds kSecondReadDelay{20};
// What the name of a kept damaged file adds to the registry file's.
constexpr char kDamagedSuffix[] = ".damaged";
// The system-log event whose text is its parameter.
constexpr int kTextEvent = 284;

// Which file the store was last read from.
struct tStoreFileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};

// Process-wide state, guarded by prefsLock().
unsigned char** ghRegistry = nullptr;  // the registry pack
bool gModuleInitialized = false;
u32 gNumberOfKeysOpened = 0;
bool gKeyOpenedForWriting = false;
tStoreFileIdentity theFileIdentity;
// The bytes of that file, while its identity is known.
std::string theFileBytes;
std::string g_pathOverride;     // test hook
bool g_skipForcedSync = false;  // test hook
// Counts every change of the store held (regChangeCount); read without the
// module lock.
std::atomic<u32> g_storeChanges{0};

CCthRecursiveLock& prefsLock() {
  static CCthRecursiveLock lock;
  return lock;
}

tStoreFileIdentity identityOf(const struct stat& info) {
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool sameFile(const tStoreFileIdentity& a, const tStoreFileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// Whether the file at the registry path is another than the one last read.
// A file that cannot be examined counts as unchanged.
bool fileChanged() {
  struct stat info;
  if (stat(regStorePath(), &info) != 0) return false;
  return !sameFile(identityOf(info), theFileIdentity);
}

// Reads the whole file into the store; a missing file gives an empty store.
int readFile() {
  const CXString path(regStorePath());
  struct stat info;
  if (stat(regStorePath(), &info) != 0 && errno == ENOENT) {
    theFileIdentity = {};
    return ommResizeHdl(ghRegistry, 0);
  }
  int fd = -1;
  if (!ofiOpenFile(path, kofiRead, &fd)) return 0;
  int ok = fstat(fd, &info) == 0 && info.st_size <= off_t(kommMaxHandleSize);
  if (!ok) uerNoError(kofiErrIO);
  ok = ok && ommResizeHdl(ghRegistry, u32(info.st_size));
  if (ok && info.st_size > 0) {
    CommHdlLock lock(ghRegistry);
    ok = ofiRead(fd, int(info.st_size), lock.data());
  }
  ofiClose(fd);
  theFileIdentity = ok ? identityOf(info) : tStoreFileIdentity{};
  if (ok) {
    CommHdlLock lock(ghRegistry);
    theFileBytes.assign(reinterpret_cast<const char*>(lock.data()), size_t(info.st_size));
  }
  return ok;
}

// Whether the file at the registry path is still the one last read and
// holds `size` bytes equal to `data`: saving them would change nothing.
bool fileHolds(const void* data, u32 size) {
  struct stat info;
  return theFileIdentity.known && stat(regStorePath(), &info) == 0 &&
         sameFile(identityOf(info), theFileIdentity) && theFileBytes.size() == size &&
         theFileBytes.compare(0, size, static_cast<const char*>(data), size) == 0;
}

// Replaces the file at `path` by `size` bytes: always private, since the
// registry holds the administrator's password digest.
int writePrivateFile(const std::string& path, const void* data, u32 size) {
  tofiReplaceOptions options;
  options.keepAccess = false;
  options.forceToDisk = !g_skipForcedSync;
  return ofiReplaceFileWith(CXString(path.c_str()), data, size, options);
}

int saveFile() {
  CommHdlLock lock(ghRegistry);
  const u32 size = ommGetHdlSize(ghRegistry);
  // A program's start sets many values to what they were already: each
  // such save would write and sync the whole file to disk for nothing.
  if (fileHolds(lock.data(), size)) return 1;
  const int ok = writePrivateFile(regStorePath(), lock.data(), size);
  // The file now at the path may already be another process's; the next
  // operation reads it again rather than trust that it is this one's.
  theFileIdentity = {};
  return ok;
}

// Puts a store of three empty roots in place of the one held, and saves it.
int replaceByEmptyRoots() {
  CPackOwner fresh;
  if (!regNewStore(&fresh.pack) || !ummCopyHandle(fresh.pack, ghRegistry)) return 0;
  return saveFile();
}

// Keeps the bytes of a file that failed the check as "registry.damaged"
// beside it (the newest damaged file only), so that an administrator can
// recover settings, and reports the loss of the settings in the system log.
void keepDamagedFile() {
  const u32 size = ommGetHdlSize(ghRegistry);
  if (size == 0) return;  // nothing to recover; an earlier copy stays
  const std::string copy = std::string(regStorePath()) + kDamagedSuffix;
  int kept = 0;
  {
    CommHdlLock lock(ghRegistry);
    kept = writePrivateFile(copy, lock.data(), size);
  }
  CXString event(("Damaged registry file " + std::string(regStorePath()) + " replaced by empty roots; " +
                  (kept ? "its bytes are kept as " + copy : std::string("its bytes could not be kept")))
                     .c_str());
  oslReportEvent(koslError, kTextEvent, &event, nullptr);
}

// Reads the file and checks what it holds. A file that fails the check is
// read once more after a moment, since it may have been caught while a
// writer that does not replace it whole was writing it; only a second
// failure, or a missing file, makes it three empty roots.
int loadStore() {
  ++g_storeChanges;
  if (!ghRegistry && !ommNewHdl(0, 0, &ghRegistry)) return 0;
  if (!readFile()) return 0;
  if (regStoreIsSound(ghRegistry)) return 1;
  if (theFileIdentity.known) {
    // Without forced syncs no other writer is expected: tests and fuzz
    // targets skip the second read.
    if (!g_skipForcedSync) {
      std::this_thread::sleep_for(kSecondReadDelay);
      if (!readFile()) return 0;
      if (regStoreIsSound(ghRegistry)) return 1;
    }
    keepDamagedFile();
  }
  return replaceByEmptyRoots();
}

// Loads the store when the module is not initialised, else reloads it when
// another process replaced the file, unless a batch is open. REQUIRES: the
// module lock is held.
int refreshStore() {
  if (!gModuleInitialized) {
    gModuleInitialized = loadStore();
  } else if (!gKeyOpenedForWriting && fileChanged()) {
    return loadStore();
  }
  return gModuleInitialized;
}

}  // namespace

int regInit() {
  CRegStoreScope scope;
  return scope.ok();
}

void regExit() {
  CCthLockGuard<CCthRecursiveLock> guard(prefsLock());
  ++g_storeChanges;
  ommDisposeHdl(ghRegistry);
  ghRegistry = nullptr;
  gModuleInitialized = false;
  gNumberOfKeysOpened = 0;
  gKeyOpenedForWriting = false;
  theFileIdentity = {};
}

CRegStoreScope::CRegStoreScope(bool refresh) : m_locked(prefsLock().lock() == 1), m_ok(m_locked) {
  if (!m_locked) {
    uerNoError(kLockFailed);
    return;
  }
  m_ok = refresh ? refreshStore() : gModuleInitialized;
}

CRegStoreScope::~CRegStoreScope() {
  if (m_locked && !prefsLock().unlock()) uerNoError(kLockFailed);
}

unsigned char** CRegStoreScope::store() const { return ghRegistry; }

int CRegStoreScope::saved(int changed) const {
  if (changed) ++g_storeChanges;
  if (!changed || gKeyOpenedForWriting) return changed;
  return saveFile();
}

void regCountOpenKey(int forWriting) {
  ++gNumberOfKeysOpened;
  if (forWriting) gKeyOpenedForWriting = true;
}

int regCountClosedKey() {
  if (gNumberOfKeysOpened > 0) --gNumberOfKeysOpened;
  if (gNumberOfKeysOpened > 0 || !gKeyOpenedForWriting) return 1;
  gKeyOpenedForWriting = false;
  return saveFile();
}

void regSkipForcedSync(int skip) {
  CCthLockGuard<CCthRecursiveLock> guard(prefsLock());
  g_skipForcedSync = skip != 0;
}

const char* regStorePath() { return g_pathOverride.empty() ? ospGetRegistryPath() : g_pathOverride.c_str(); }

void regUsePath(const char* path) {
  CCthLockGuard<CCthRecursiveLock> guard(prefsLock());
  regExit();
  g_pathOverride = path ? path : "";
}

u32 regChangeCount() { return g_storeChanges.load(); }
