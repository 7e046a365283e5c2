// Start of the file layer: the working folder at start, the folder of the
// running executable, the open-file limit and the low descriptors; and the
// search of the command search path that finds the executable.

#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ofiFiles.h"
#include "ofiInternal.h"
#include "orSystemCalls.h"

namespace {

constexpr size_t kProcessPathSize = 1025;

char gszCWD[kProcessPathSize];
char gszAppPath[kProcessPathSize] = "/";

void copyPath(const std::string& path, char* out) {
  strncpy(out, path.c_str(), kProcessPathSize - 1);
  out[kProcessPathSize - 1] = '\0';
}

bool mayExecute(const struct stat& info) {
  if (info.st_mode & S_IXOTH) return true;
  if (info.st_gid == getegid() && (info.st_mode & S_IXGRP)) return true;
  return info.st_uid == geteuid() && (info.st_mode & S_IXUSR);
}

// The program path as composed from the command line.
std::string composeProgramPath(const char* programPath) {
  if (programPath[0] == '/') return programPath;
  if (strchr(programPath, '/')) return std::string(gszCWD) + "/" + programPath;
  return findInPATH(programPath);
}

// The folder of `program`, resolved when it exists: cut at its last "/",
// "/" when nothing is left.
std::string folderOf(const std::string& program) {
  char resolved[PATH_MAX];
  std::string path = or_realpath(program.c_str(), resolved) ? resolved : program;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.resize(slash == 0 ? 1 : slash);
  return path.empty() ? "/" : path;
}

// The soft limit of open files before ofiInit raised it; 0 until then.
unsigned long long gOpenFileLimitAtStart = 0;

// The soft limit of open files raised to the hard one. Where the hard one is
// unlimited, the system's most descriptors per process stands for it.
void raiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  gOpenFileLimitAtStart = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0 || limit.rlim_max != RLIM_INFINITY) return;
  if (FILE* most = std::fopen("/proc/sys/fs/nr_open", "re")) {
    unsigned long long count = 0;
    if (std::fscanf(most, "%llu", &count) == 1 && count > gOpenFileLimitAtStart) {
      limit.rlim_cur = rlim_t(count);
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::fclose(most);
  }
}

}  // namespace

std::string findInPATH(const char* name) {
  std::string found = std::string("/") + name;
  const char* variable = getenv("PATH");
  std::string entries = variable ? variable : "/bin:/usr/bin";
  char* state = nullptr;
  for (char* entry = strtok_r(entries.data(), ":", &state); entry; entry = strtok_r(nullptr, ":", &state)) {
    const std::string candidate = std::string(entry) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && mayExecute(info)) {
      found = candidate;
      break;
    }
  }
  return found;
}

const char* ofiStartFolder() { return gszCWD; }

int ofiInit(const char* programPath) {
  const bool haveCWD = getcwd(gszCWD, sizeof gszCWD) != nullptr;
  if (!haveCWD) gszCWD[0] = '\0';
  const bool haveProgram = programPath && programPath[0];
  copyPath(haveProgram ? folderOf(composeProgramPath(programPath)) : "/", gszAppPath);
  raiseOpenFileLimit();
  ofiBindLowDescriptors();
  return haveCWD ? 1 : 0;
}

void ofiExit() {}

const char* ofiGetAppPath() { return gszAppPath; }

void ofiGetOpenFileLimits(unsigned long long* atStart, unsigned long long* soft, unsigned long long* hard) {
  struct rlimit limit = {};
  getrlimit(RLIMIT_NOFILE, &limit);
  *atStart = gOpenFileLimitAtStart ? gOpenFileLimitAtStart : limit.rlim_cur;
  *soft = limit.rlim_cur;
  *hard = limit.rlim_max;
}
