// The worker program of the worker-process tests: started by a test's
// CIPCProcess with "-x <key> -m <key>", it connects to the test's channel
// as a worker and answers commands (IPCWorkerProtocol.h) until told to exit,
// stall or die, or until the channel fails; or, with a script in its
// environment, answers frames as a pool's worker would.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CCatalogerChannel.h"
#include "CIPCMemory.h"
#include "CIPCMutex.h"
#include "CIPCProcess.h"
#include "TestPaths.h"
#include "cataloging/IPCWorkerProtocol.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "support/ProcessApplicationFolder.h"

namespace {

// main takes the channel's key from its arguments and connects, then control goes one of two ways.
// With a script in the environment runScript answers whole frames; otherwise a loop reads single
// command bytes and hands each to answer, whose helpers read whatever message belongs to the
// command, so that the next byte read is a command again. The exit status tells a test how it
// ended: 0 when asked to, 2 for a failed set-up, 3 for a failed read, 4 for a command or reply
// that failed.
constexpr unsigned kSegmentSize = 4096;

// The open descriptors as "0,1,2", the listing's own excepted.
std::string openDescriptors() {
  std::string list;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return "unreadable";
  while (const dirent* entry = readdir(folder)) {
    // The directory stream holds a descriptor of its own, which the listing shows too; dirfd names
    // it so that it can be left out, along with "." and "..".
    if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(folder)) continue;
    list += (list.empty() ? "" : ",") + std::string(entry->d_name);
  }
  closedir(folder);
  return list;
}

std::string workingFolder() {
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) ? folder : "unreadable";
}

std::string searchPath() {
  const char* value = getenv("LD_LIBRARY_PATH");
  return value ? value : "<unset>";
}

// The removal comes before the first reading, so the first line then says "<unset>". ofiInit has
// to run before the first CIPCProcess, whose search-path rule asks for the library folder. Both
// objects are still alive when the second line is read.
std::string searchPathAroundOwnProcess(const std::string& request) {
  if (request == "unset") unsetenv("LD_LIBRARY_PATH");
  const std::string before = searchPath();
  // The library folder of the tests' application folder: the test
  // process's own, or the build's for a worker started by hand.
  const char* const testProgram = getenv(kTestProgramVariable);
  ofiInit(testProgram ? testProgram : (std::string(VELMORA_APP_DIR) + "/bin/VelmoraClassesTests").c_str());
  const CIPCProcess own;
  const CIPCProcess second;
  return before + "\n" + searchPath();
}

std::string useSharedObjects(const std::string& request) {
  char* rest = nullptr;
  // strtoul leaves rest at the blank after the first number and the second call skips that blank:
  // "12 34" gives semaphore key 12 and segment key 34.
  const unsigned semaphoreKey = unsigned(strtoul(request.c_str(), &rest, 10));
  const unsigned segmentKey = unsigned(strtoul(rest, nullptr, 10));
  CIPCMemory segment;
  char* address = nullptr;
  if (!segment.initialize(segmentKey, kSegmentSize, &address)) return "segment not mapped";
  // The bound limits the characters appended, not the total, so the text already in the segment
  // must be short enough to leave room.
  strncat(address, " and worker", kSegmentSize / 2);
  address[kSegmentSize - 1] = 'W';
  segment.close();
  CIPCMutex mutex;
  if (!mutex.initialize(semaphoreKey)) return "semaphore not opened";
  if (!mutex.lock(1000) || !mutex.unlock()) return "semaphore not taken";
  mutex.close();
  return "ok";
}

// Sends every frame back until kTerminate; false when a frame fails.
bool echoFrames(CCatalogerChannel& channel) {
  unsigned char** payload = nullptr;
  if (!ommNewHdl(0, 0, &payload)) return false;
  u32 command = 0;
  bool echoed = true;
  while (echoed && channel.readCmd(&command, &payload, kWorkerMessageTimeoutMs) && command != kTerminate) {
    // The raw pointer *payload is in use during the send. The lock ends with each pass, before
    // readCmd fills the same handle again.
    const CommHdlLock locked(payload);
    echoed = channel.sendCmd(command, ommGetHdlSize(payload), *payload, kWorkerMessageTimeoutMs);
  }
  ommDisposeHdl(payload);
  return echoed && command == kTerminate;
}

// The acknowledgement of a request, 0 for a frame that is none.
u32 acknowledgementOf(u32 request) {
  switch (request) {
    case kConvertFile:
    // Both conversions share one acknowledgement. The requests below rely on theirs being numbered
    // one above the request, so a request numbered otherwise needs its own case.
    case kConvertAssetReference:
      return kConvertingFile;
    case kCatalogAsset:
    case kCheckIn:
    case kConvert:
    case kUpdate:
    case kDoAssetAction:
    case kPerformTriggerAction:
    case kGetAssetPixmap:
      return request + 1;
    default:
      return 0;
  }
}

// A file that cannot be opened gives an empty string, so a "file" reply then carries an empty
// payload.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool sendText(CCatalogerChannel& channel, u32 command, const std::string& text) {
  return channel.sendCmd(command, u32(text.size() + 1), text.c_str(), kWorkerMessageTimeoutMs);
}

// Sends the reply of one script word to `request`; false when it fails.
bool reply(CCatalogerChannel& channel, u32 request, const std::string& word) {
  // "text:7:a:b" gives kind "text", command 7, as strtoul stops at the colon, and argument "a:b".
  // A word without a colon is all kind, with command 0.
  const size_t colon = word.find(':');
  const std::string kind = word.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : word.substr(colon + 1);
  const u32 command = u32(strtoul(rest.c_str(), nullptr, 10));
  const std::string argument = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
  if (kind == "ack") return channel.sendCmd(acknowledgementOf(request), 0, nullptr, kWorkerMessageTimeoutMs);
  if (kind == "frame") return channel.sendCmd(command, 0, nullptr, kWorkerMessageTimeoutMs);
  if (kind == "text") return sendText(channel, command, argument);
  if (kind == "command") return sendText(channel, kProgressing, std::to_string(request));
  if (kind == "file") {
    const std::string bytes = fileBytes(argument);
    return channel.sendCmd(command, u32(bytes.size()), bytes.data(), kWorkerMessageTimeoutMs);
  }
  if (kind == "stall") {
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
  }
  if (kind == "die") raise(SIGKILL);
  return false;
}

// Answers frames as the script says until kTerminate (status 0) or a
// failed read (status 3).
int runScript(CCatalogerChannel& channel, const std::string& script) {
  // "alive 5; ack frame:7" gives liveness "alive 5" and the replies "ack" and "frame:7". Words
  // split at blanks, so a reply's text or path cannot contain one.
  const size_t separator = script.find(';');
  const std::string liveness = script.substr(0, separator);
  std::vector<std::string> replies;
  std::istringstream words(separator == std::string::npos ? "" : script.substr(separator + 1));
  for (std::string word; words >> word;) replies.push_back(word);
  // 3 also means "keep reading": the loop below runs while it stands, and a failed read leaves it
  // as the result.
  int status = 3;
  if (!replies.empty() && replies.front() == "unasked") {
    for (size_t index = 1; index < replies.size(); ++index) {
      if (!reply(channel, 0, replies[index])) status = 4;
    }
    // With no replies left, later requests are read and dropped, while kIsAlive is still answered.
    replies.clear();
  }
  unsigned char** payload = nullptr;
  if (!ommNewHdl(0, 0, &payload)) return 2;
  u32 command = 0;
  while (status == 3 && channel.readCmd(&command, &payload, kWorkerMessageTimeoutMs)) {
    if (command == kTerminate) status = 0;
    // After kTerminate the status is already 0, so continue ends the loop without another read.
    if (command == kTerminate || liveness == "silent") continue;
    if (command != kIsAlive) {
      for (const std::string& word : replies) {
        if (!reply(channel, command, word)) status = 4;
      }
      continue;
    }
    // "slow 250" sleeps 250 * 1000 microseconds; the 5 skips "slow ", as the 6 below skips "alive
    // ".
    if (liveness.rfind("slow ", 0) == 0) usleep(useconds_t(strtoul(liveness.c_str() + 5, nullptr, 10) * 1000));
    const u64 memorySize = liveness.rfind("alive ", 0) == 0 ? strtoull(liveness.c_str() + 6, nullptr, 10) : 0;
    // "short" sends just the first 4 bytes of the 8-byte size.
    if (!channel.sendCmd(kAlive, liveness == "short" ? 4 : 8, &memorySize, kWorkerMessageTimeoutMs)) status = 4;
  }
  ommDisposeHdl(payload);
  return status;
}

// Answers one command; false when the worker is to end.
bool answer(CCatalogerChannel& channel, char command, const std::string& descriptorsAtStart) {
  std::string request;
  switch (command) {
    case kWorkerEcho:
      return receiveMessage(channel, &request) && sendMessage(channel, request);
    case kWorkerStall:
      for (;;) pause();
    case kWorkerDie:
      raise(SIGKILL);
      return false;
    case kWorkerDescriptors:
      return sendMessage(channel, descriptorsAtStart);
    case kWorkerFolder:
      return sendMessage(channel, workingFolder());
    case kWorkerSearchPath:
      return receiveMessage(channel, &request) && sendMessage(channel, searchPathAroundOwnProcess(request));
    case kWorkerSharedObjects:
      return receiveMessage(channel, &request) && sendMessage(channel, useSharedObjects(request));
    case kWorkerFrames:
      return echoFrames(channel);
    default:
      return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before anything else, so that the channel's own descriptors are not in the list.
  const std::string descriptorsAtStart = openDescriptors();
  unsigned key = 0;
  for (int index = 1; index + 1 < argc; ++index) {
    if (strcmp(argv[index], "-x") == 0) key = unsigned(strtoul(argv[index + 1], nullptr, 10));
  }
  const char* script = getenv(kWorkerScriptVariable);
  // Checked before the channel exists, so the parent waits for a connection that never comes.
  if (script && strcmp(script, "unconnected") == 0) {
    for (;;) pause();
  }
  CCatalogerChannel channel;
  if (!channel.initialize(key) || !channel.connect(10000)) return 2;
  if (script) return runScript(channel, script);
  for (;;) {
    char command = 0;
    if (!channel.read(&command, 1, 60000)) return 3;
    if (command == kWorkerExit) return 0;
    if (!answer(channel, command, descriptorsAtStart)) return 4;
  }
}
