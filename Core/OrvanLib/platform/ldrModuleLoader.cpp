// The module loader (ldrModuleLoader.h) over the system's dlopen family.
//
// The system loader identifies libraries by file, not by path string, and
// reports failures in its own words. This layer keeps the table of exact
// path strings with their open counts, and classifies a failure by reading
// the file's ELF header before the system loader sees it.

#include "ldrModuleLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cthPosix.h"

namespace {

static_assert(sizeof(void*) == 8, "modules are 64-bit ELF images");
#if defined(__x86_64__)
constexpr int kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kHostMachine = EM_AARCH64;
#else
#error "name the ELF machine of this architecture"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kHostData = ELFDATA2LSB;
#else
constexpr unsigned char kHostData = ELFDATA2MSB;
#endif

constexpr size_t kErrorTextSize = 1024;
constexpr size_t kSymbolNameLimit = 254;

struct tLoadedModule {
  char* path;
  int openCount;
  void* library;  // the system loader's handle
  tLoadedModule* next;
};

pthread_mutex_t gLoaderMutex = PTHREAD_MUTEX_INITIALIZER;
tLoadedModule* gModules = nullptr;
char gErrorText[kErrorTextSize];
bool gErrorPending = false;

void setError(const char* first, const char* second, const char* third) {
  std::snprintf(gErrorText, sizeof gErrorText, "%s%s%s", first, second, third);
  gErrorPending = true;
}

void setOpenError(const char* path, const char* reason) {
  char prefix[kErrorTextSize];
  std::snprintf(prefix, sizeof prefix, "dlopen: %s: ", path);
  setError(prefix, reason, "");
}

// Why the file at `path` cannot be a library of this process, or null when
// its header looks right.
const char* imageProblem(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "can not access image";
  Elf64_Ehdr header;
  const ssize_t read = pread(fd, &header, sizeof header, 0);
  close(fd);
  if (read < ssize_t(SELFMAG) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "inappropriate file type";
  if (read < ssize_t(sizeof header)) return "bad image format";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != kHostData ||
      header.e_machine != kHostMachine) {
    return "inappropriate architecture";
  }
  if (header.e_type != ET_DYN) return "bad image format";
  return nullptr;
}

tLoadedModule* findModule(const char* path) {
  for (tLoadedModule* module = gModules; module; module = module->next) {
    if (std::strcmp(module->path, path) == 0) return module;
  }
  return nullptr;
}

// Loads a library that is not in the table yet.
tLoadedModule* loadModule(const char* path, int mode) {
  if (const char* problem = imageProblem(path)) {
    setOpenError(path, problem);
    return nullptr;
  }
  auto* module = static_cast<tLoadedModule*>(std::calloc(1, sizeof(tLoadedModule)));
  if (!module) {
    setError("calloc: ", std::strerror(errno), "");
    return nullptr;
  }
  module->path = strdup(path);
  if (!module->path) {
    setError("strdup: ", std::strerror(errno), "");
    std::free(module);
    return nullptr;
  }
  module->library = dlopen(path, (mode & RTLD_NOW ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
  if (!module->library) {
    const char* reason = dlerror();
    setOpenError(path,
                 reason && std::strstr(reason, "undefined symbol") ? "module link failure" : "image load failure");
    std::free(module->path);
    std::free(module);
    return nullptr;
  }
  module->openCount = 1;
  module->next = gModules;
  gModules = module;
  return module;
}

void unlinkModule(tLoadedModule* module) {
  for (tLoadedModule** link = &gModules; *link; link = &(*link)->next) {
    if (*link == module) {
      *link = module->next;
      return;
    }
  }
}

}  // namespace

void* ldrOpen(const char* path, int mode) {
  CthMutexGuard guard(&gLoaderMutex);
  if (tLoadedModule* module = findModule(path)) {
    ++module->openCount;
    return module;
  }
  return loadModule(path, mode);
}

void* ldrSymbol(void* handle, const char* name) {
  CthMutexGuard guard(&gLoaderMutex);
  char cName[kSymbolNameLimit + 1];
  std::snprintf(cName, sizeof cName, "%s", name);
  void* address = dlsym(static_cast<tLoadedModule*>(handle)->library, cName);
  if (!address) setError("dlsym: _", cName, ": symbol not found");
  return address;
}

const char* ldrError() {
  CthMutexGuard guard(&gLoaderMutex);
  if (!gErrorPending) return nullptr;
  gErrorPending = false;
  return gErrorText;
}

int ldrClose(void* handle) {
  CthMutexGuard guard(&gLoaderMutex);
  auto* module = static_cast<tLoadedModule*>(handle);
  if (--module->openCount > 0) return 0;
  unlinkModule(module);
  dlclose(module->library);
  std::free(module->path);
  std::free(module);
  return 0;
}
