// The application folders: each cached folder is computed on its first call
// under a lock of its own, so that the first callers agree on one answer,
// and is only read afterwards.

#include "ospAppFolders.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "CCthSimpleLock.h"
#include "CXString.h"
#include "ofiFiles.h"
#include "orSystemCalls.h"
#include "updProductInfo.h"

namespace {

constexpr size_t kFolderPathSize = 1025;

struct tCachedFolder {
  char path[kFolderPathSize] = {};
  bool computed = false;
  CCthSimpleLock lock;
};

// The folder of `cache`, computed by `compute` on the first call.
template <class Compute>
const char* cached(tCachedFolder& cache, Compute compute) {
  if (cache.lock.lock()) {
    if (!cache.computed) {
      const std::string path = compute();
      strncpy(cache.path, path.c_str(), kFolderPathSize - 1);
      cache.computed = true;
    }
    cache.lock.unlock();
  }
  return cache.path;
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// root + `name`, resolved when it exists.
std::string inRoot(const char* name) {
  const std::string composed = std::string(getAppFolderPath()) + name;
  char resolved[PATH_MAX];
  return or_realpath(composed.c_str(), resolved) ? std::string(resolved) : composed;
}

// The server's own folder `serverName` in a server where it exists, else
// `fallback()`.
template <class Fallback>
std::string serverFolderOr(const char* serverName, Fallback fallback) {
  if (updProductIsServer() && exists(std::string(getAppFolderPath()) + serverName)) return inRoot(serverName);
  return fallback();
}

std::string createdVar() {
  // The registry and the logs are the installation's own: its user's alone.
  // A failure shows in later uses.
  mkdir((std::string(getAppFolderPath()) + "/var").c_str(), 0700);
  return inRoot("/var");
}

// root/var/logs, made first when missing: the logs name users, paths and
// queries, so that the folder is its user's alone (mode 0700), and a folder
// of this user that others may enter or write is closed to them. A
// failure shows in the writes of the logs.
std::string createdLogs() {
  createdVar();
  const std::string path = std::string(getAppFolderPath()) + "/var/logs";
  mkdir(path.c_str(), 0700);
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    struct stat info;
    if (fstat(folder, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) != 0) fchmod(folder, 0700);
    close(folder);
  }
  return inRoot("/var/logs");
}

}  // namespace

const char* getAppFolderPath() {
  static tCachedFolder cache;
  return cached(cache, [] {
    std::string root = ofiGetAppPath();
    const size_t slash = root.rfind('/');
    if (slash != std::string::npos) root.resize(slash);
    return root;
  });
}

const char* ospGetConfDir() {
  static tCachedFolder cache;
  return cached(cache, [] { return serverFolderOr("/conf-server", [] { return inRoot("/conf"); }); });
}

const char* ospGetUserConfDir() { return ospGetConfDir(); }

const char* ospGetRegistryPath() {
  static tCachedFolder cache;
  return cached(cache, [] { return serverFolderOr("/var-server", createdVar) + "/registry"; });
}

const char* ospGetAppDataDir() {
  static tCachedFolder cache;
  return cached(cache, createdVar);
}

const char* ospGetLogsDir() {
  static tCachedFolder cache;
  return cached(cache, createdLogs);
}

const char* ospGetCatalogsDir() {
  static tCachedFolder cache;
  return cached(cache, [] {
    const std::string root = getAppFolderPath();
    if (exists(root + "/catalogs")) return inRoot("/catalogs");
    if (exists(root + "/Catalogs")) return inRoot("/Catalogs");
    return inRoot("");
  });
}

const char* ospGetEtcDir() {
  static tCachedFolder cache;
  return cached(cache, [] { return inRoot("/etc"); });
}

const char* ospGetLibDir() {
  static tCachedFolder cache;
  return cached(cache, [] { return inRoot("/lib"); });
}

int ospGetAssetsDir(CXString* path) {
  *path = CXString(getAppFolderPath()) + "/Assets";
  return 1;
}

int ospGetUpdateDir(CXString* path) {
  *path = CXString(getAppFolderPath()) + "/Updates";
  return 1;
}

int ospGetTempDir(int, CXString* path) {
  if (!isFolder("/tmp")) return 0;
  *path = "/tmp";
  return 1;
}
