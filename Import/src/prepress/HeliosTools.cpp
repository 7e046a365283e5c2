// The OPI server's tools as child processes (HeliosTools.h). Everything
// the child needs is made before the fork: it only closes what it
// inherited, opens its standard files and executes the tool, each an
// async-signal-safe call, since other threads of the process may hold
// locks of the allocator at the moment of the fork.

#include "HeliosTools.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IMultiTypeAsset.h"
#include "intf_IOptions.h"
#include "ofiFiles.h"
#include "platform/osFileSharingPlatform.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr size_t kMaxArguments = 512;
constexpr int kDefaultQuality = 75;
constexpr u32 kDefaultPixels = 800;
constexpr u32 kFirstEpsType = 2;
constexpr u32 kLastEpsType = 9;
// The module error of a tool that ran past its time limit; its parameter
// names the tool and the limit.
constexpr int kErrorToolTimedOut = 15;
// How often a child is looked at where the system offers no process
// descriptor to wait on.
constexpr std::chrono::milliseconds kWaitSlice{10};

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const char* flag(int value) { return value ? "true" : "false"; }

// The integer part, a point and the millionths, truncated toward zero
// (300.5 is "300.500000").
std::string real(double value) {
  const double whole = std::trunc(value);
  const long long millionths = std::llabs((long long)std::trunc((value - whole) * 1000000.0));
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld.%06lld", value < 0 && whole == 0 ? "-" : "", (long long)whole, millionths);
  return text;
}

std::string format(const char* pattern, const std::string& value) {
  char text[1024];
  std::snprintf(text, sizeof text, pattern, value.c_str());
  return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// In the child: closes every descriptor it inherited, then opens standard
// input from /dev/null, standard output into `output` and standard error
// into `error`, and executes argv[0]. Never returns.
[[noreturn]] void execTool(char* const* argv, const char* output, const char* error, int descriptorLimit) {
  // Its own process group, so that a tool that runs too long is stopped
  // with every process it started.
  setpgid(0, 0);
  if (close_range(3, ~0U, 0) != 0) {
    for (int descriptor = 3; descriptor < descriptorLimit; ++descriptor) close(descriptor);
  }
  for (int descriptor = 2; descriptor >= 0; --descriptor) close(descriptor);
  // Descriptors 0, 1 and 2 in turn.
  if (open("/dev/null", O_RDONLY) != 0 || open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600) != 1 ||
      open(error, O_WRONLY | O_CREAT | O_TRUNC, 0600) != 2) {
    _exit(-1);
  }
  execv(argv[0], argv);
  _exit(-1);
}

// Waits for `child` until `deadline`; true when it ended and was reaped.
bool reapedBy(pid_t child, steady_clock::time_point deadline) {
  // Through the system call: the C library's header of Debian 12 declares
  // pidfd_open without C linkage.
  const int handle = int(syscall(SYS_pidfd_open, child, 0));
  bool reaped = false;
  for (;;) {
    int status = 0;
    const pid_t waited = waitpid(child, &status, WNOHANG);
    // ECHILD: the child is gone, reaped where SIGCHLD is ignored.
    if (waited == child || (waited < 0 && errno != EINTR)) {
      reaped = true;
      break;
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    if (left <= milliseconds::zero()) break;
    if (handle >= 0) {
      pollfd ends = {handle, POLLIN, 0};
      poll(&ends, 1, int(std::min<milliseconds::rep>(left.count(), INT32_MAX)));
    } else {
      std::this_thread::sleep_for(std::min(left, kWaitSlice));
    }
  }
  if (handle >= 0) close(handle);
  return reaped;
}

// Stops the process group of `child` and reaps the child.
void stopGroup(pid_t child) {
  if (kill(-child, SIGKILL) != 0) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string limitText(milliseconds limit) {
  return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                   : std::to_string(limit.count()) + " ms";
}

// Runs `arguments` with standard input from /dev/null, standard output
// into `output` (or /dev/null) and standard error into `error` (or
// /dev/null); true when the child was started and ended within
// `timeLimit`. A child still running then is stopped with its process
// group, and error kErrorToolTimedOut is raised.
bool runTool(const std::vector<std::string>& arguments, const char* output, const char* error, milliseconds timeLimit) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  rlimit descriptors = {};
  const int descriptorLimit = getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < RLIM_INFINITY
                                  ? int(std::min<rlim_t>(descriptors.rlim_cur, INT32_MAX))
                                  : 1024;
  const steady_clock::time_point deadline = steady_clock::now() + timeLimit;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) execTool(argv.data(), output ? output : "/dev/null", error ? error : "/dev/null", descriptorLimit);
  // Also here, so that the group exists whichever of the two runs first;
  // once the child has executed the tool this fails and changes nothing.
  setpgid(child, child);
  if (reapedBy(child, deadline)) return true;
  stopGroup(child);
  CXString param((arguments[0] + " (" + limitText(timeLimit) + ")").c_str());
  uerNoErrorParam(kErrorToolTimedOut, &param);
  return false;
}

// Whether the file holds more than 4 bytes, and whether they begin "%PDF".
bool readSourceStart(const std::string& path, bool* isPDF) {
  std::ifstream file(path, std::ios::binary);
  char start[5] = {};
  if (!file.read(start, sizeof start)) return false;
  *isPDF = std::string(start, 4) == "%PDF";
  return true;
}

std::string universalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts = {};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Opened as every log is (ofiOpenLogFile): a link planted in its place is
// not followed, and a file refused is reported and not written.
void appendLog(const std::string& path, const std::string& source, const std::vector<std::string>& arguments) {
  std::string entry = "Date: " + universalNow() + "\n\nFile: " + source + "\n\nStart parameter dump...\n";
  for (const std::string& argument : arguments) entry += argument + "\n";
  entry += "End parameter dump...\n" + std::string(79, '=') + "\n";
  FILE* const log = ofiOpenLogFile(path.c_str(), 0);
  if (!log) return;
  std::fwrite(entry.data(), 1, entry.size(), log);
  std::fclose(log);
}

}  // namespace

milliseconds heliosToolTimeLimit(IOptions* options) {
  int seconds = 0;
  if (!options || options->getOptionIntegerValue(oidHeliosToolTimeLimit, &seconds) != kcomSuccess || seconds <= 0) {
    return kHeliosToolTimeLimit;
  }
  return std::chrono::seconds(seconds);
}

bool getHeliosInstallPath(CXString* path) {
  std::ifstream file(osFileSharingPlatform().heliosInstallPathFile);
  std::string word;
  if (!file || !(file >> word) || word.empty()) return false;
  struct stat info;
  if (stat(word.c_str(), &info) != 0) return false;
  *path = word.c_str();
  return true;
}

bool isExecutableFile(const char* path) {
  struct stat info;
  constexpr mode_t kAllReadExecute = S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & kAllReadExecute) == kAllReadExecute;
}

bool getHeliosCmdPath(const char* tool, osFileSpec* path) {
  const std::string name = tool;
  std::vector<std::string> candidates;
  CXString install;
  if (getHeliosInstallPath(&install)) {
    candidates.push_back(install.getUTF8String() + "/bin/" + name);
    candidates.push_back(install.getUTF8String() + "/" + name);
  }
  candidates.push_back("/usr/local/es/" + name);
  candidates.push_back("/usr/local/es/bin/" + name);
  candidates.push_back("/usr/local/helios/bin/" + name);
  candidates.push_back("/usr/local/helios/" + name);
  for (const std::string& candidate : candidates) {
    if (!isExecutableFile(candidate.c_str())) continue;
    *path = osFileSpec(CXString(candidate.c_str()));
    return true;
  }
  return false;
}

void parseParameters(const std::string& text, std::vector<std::string>* arguments) {
  size_t at = 0;
  while (at < text.size()) {
    if (isBlank(text[at])) {
      ++at;
      continue;
    }
    if (text[at] == '"' || text[at] == '\'') {
      const size_t end = text.find(text[at], at + 1);
      arguments->push_back(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
      at = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    arguments->push_back(text.substr(at, end - at));
    at = end;
  }
}

std::vector<std::string> layoutArguments(const std::string& tool, const std::string& source, bool sourceIsPDF,
                                         const tImageInfo& p, const CXString& extraParameters, int fast,
                                         const std::string& output) {
  const tImageTypeEntry& row = g_imageTypeMap[p.imageType];
  const bool eps = p.imageType >= kFirstEpsType && p.imageType <= kLastEpsType;
  const std::string largest = real(std::max(p.xResolution, p.yResolution));
  const std::string colorSpace = getColorSpaceString(p.colorSpace);
  const u32 xPix = p.columns ? p.columns : p.rows ? p.rows : kDefaultPixels;
  const u32 yPix = p.rows ? p.rows : p.columns ? p.columns : kDefaultPixels;
  const int quality = p.quality >= 1 && p.quality <= 100 ? p.quality : kDefaultQuality;
  const std::string values[] = {
      format("ForceMatch=%s", flag(p.includeProfile)),
      "CompressQuality=" + std::to_string(quality),
      p.includeProfile && p.profilePath[0] ? "ProfilePaths=" + colorSpace + "=" + p.profilePath : "LayoutLabel=0",
      p.usePixelSize ? "xPix=" + std::to_string(xPix) : "PrintResolution=" + largest,
      p.usePixelSize ? "yPix=" + std::to_string(yPix) : "MinLayoutSize=0",
      format("SpotToProcess=%s", flag(sourceIsPDF)),
      "ScreenResolution=" + (eps || sourceIsPDF ? largest : std::string("0.0")),
      "Attributes=AntiAlias=true,PageNumber=" + std::to_string(p.pageNumber),
      std::string(eps ? "EpsImageType" : "RasterImageType") + "=\"" + row.macType + "\"",
      std::string(eps ? "EpsImageExt" : "RasterImageExt") + "=\"" + row.variant + "\"",
      "PrintColor=" + colorSpace,
      format("CompressPrint=%s", getComprString(p.compression)),
      format("Fast=%s", flag(fast)),
      format("UseProfile=%s", flag(p.useProfile)),
      format("IncludeProfile=%s", flag(p.includeProfile)),
      "CrossPlatformLayout=true",
      "CrossPlatformFiles=true",
      "upscale=true",
      format("flipHorizontal=%s", flag(p.flipHorizontal)),
      format("flipVertical=%s", flag(p.flipVertical)),
      "rotate=" + std::to_string(p.rotate),
      "cropLeft=" + real(p.cropLeft),
      "cropTop=" + real(p.cropTop),
      "cropRight=" + real(p.cropRight),
      "cropBottom=" + real(p.cropBottom),
  };
  std::vector<std::string> arguments = {tool};
  for (const std::string& value : values) {
    arguments.push_back("-o");
    arguments.push_back(value);
  }
  std::vector<std::string> extra;
  if (!extraParameters.isEmpty()) parseParameters(extraParameters.getUTF8String(), &extra);
  // With "-l", the source, the output and the terminating null entry.
  if (arguments.size() + extra.size() + 4 < kMaxArguments)
    arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back("-l");
  arguments.push_back(source);
  const std::string kind = *row.variant ? std::string(row.macCreator) + "," + row.macType + "," + row.variant
                                        : std::string(row.macCreator) + "," + row.macType;
  arguments.push_back("{unix,native," + kind + "}" + output);
  return arguments;
}

bool callHeliosLayout(const osFileSpec& source, const tImageInfo* parameters, const CXString& extraParameters, int fast,
                      const osFileSpec& output, const CXString* logFile, const CXString* errorFile,
                      milliseconds timeLimit) {
  osFileSpec tool;
  bool isPDF = false;
  const std::string sourcePath = source.getUTF8String();
  // The tables are indexed by the record's values, which come from tool
  // output: values outside them run nothing.
  if (!parameters || parameters->imageType >= kheliosImageTypeCount || parameters->colorSpace > kheliosYCC ||
      parameters->compression >= kheliosCompressionCount || !getHeliosCmdPath("layout", &tool) ||
      !readSourceStart(sourcePath, &isPDF)) {
    return false;
  }
  const std::vector<std::string> arguments = layoutArguments(tool.getUTF8String(), sourcePath, isPDF, *parameters,
                                                             extraParameters, fast, output.getUTF8String());
  if (logFile) appendLog(logFile->getUTF8String(), sourcePath, arguments);
  const std::string error = errorFile ? errorFile->getUTF8String() : std::string();
  return runTool(arguments, nullptr, errorFile ? error.c_str() : nullptr, timeLimit);
}

bool callHeliosImageInfo(const osFileSpec& file, const osFileSpec& output, milliseconds timeLimit) {
  osFileSpec tool;
  if (!getHeliosCmdPath("oiimginfo", &tool)) return false;
  return runTool({tool.getUTF8String(), file.getUTF8String()}, output.getUTF8String().c_str(), nullptr, timeLimit);
}

bool callHeliosInfo(const osFileSpec& output, milliseconds timeLimit) {
  osFileSpec tool;
  if (!getHeliosCmdPath("oiinfo", &tool)) return false;
  return runTool({tool.getUTF8String()}, output.getUTF8String().c_str(), nullptr, timeLimit);
}

namespace {

bool unixFileOf(IAssetAccess* asset, IUnixFileAssetAccess** file) {
  *file = nullptr;
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> local;
  if (asset->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess && native &&
      native->getFileAssetAccess(&local) == kcomSuccess && local) {
    asset = local;
  }
  return asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(file)) == kcomSuccess && *file;
}

bool isMultiTypeAsset(IAssetAccess* asset) {
  CInterfacePtr<IMultiTypeAsset> multiType;
  return asset->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multiType)) == kcomSuccess && multiType;
}

}  // namespace

bool getAssetAsFile(IAssetAccess* asset, IAssetStoreMgr* manager, int* isTemporary, CXString* path,
                    IAssetAccess** fileAccess) {
  *fileAccess = nullptr;
  if (!asset) return false;
  CInterfacePtr<IUnixFileAssetAccess> file;
  CInterfacePtr<IAssetAccess> copy;
  if (!unixFileOf(asset, &file) && manager && !isMultiTypeAsset(asset) &&
      manager->createTempAssetAccessCopy(asset, IID_IUnixFileAssetAccess, &copy) == kcomSuccess && copy) {
    unixFileOf(copy, &file);
  }
  unsigned short* units = nullptr;
  if (file && file->getPathname(&units) == kcomSuccess && units &&
      file->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(fileAccess)) == kcomSuccess && *fileAccess) {
    *path = CXString(units);
    uStringDispose(units);
    *isTemporary = copy ? 1 : 0;
    return true;
  }
  uStringDispose(units);
  if (copy) {
    CuerSilentScope silent;
    copy->deleteAsset();
  }
  return false;
}
