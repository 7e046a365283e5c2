// Volumes of a HELIOS file server on this machine (fsiHelios.h).

#include "fsiHelios.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CFileSharingInfo.h"
#include "CXString.h"
#include "fsiConfigText.h"
#include "fsiMachine.h"
#include "ofiFiles.h"
#include "osuSystem.h"
#include "platform/osFileSharingPlatform.h"

namespace {

// Gathers volumes from three sources and turns each into entries through newEntry and
// fsiAppendWithAddressCopies. For the preferences, callHeliosPrefValue runs the tool into a
// temporary file and askTool reads that file back, while CHeliosPreferences caches the answers for
// one reading. readHeliosPreferenceVolumes first lists the volume keys, then addPreferenceVolume
// decides per key which entries to make. The two volume files need no tool and go through
// readFields, which cuts their lines into fields for a visitor. Entries are appended to whatever
// the caller's list already holds.
constexpr tMultiByteEncoding kHeliosEncoding = 20100;  // UTF-8

// The folders that may hold the installation, in search order.
std::vector<std::string> installationFolders() {
  const tFileSharingPlatform& platform = osFileSharingPlatform();
  std::vector<std::string> folders;
  std::string named;
  if (fsiReadFile(platform.heliosInstallPathFile, &named)) {
    // Without white space the search gives npos, which erase would reject by throwing; the minimum
    // turns it into the size, so nothing is removed.
    named.erase(std::min(named.size(), named.find_first_of(" \t\n\r\f\v")));
    if (!named.empty()) folders.push_back(named);
  }
  folders.insert(folders.end(), platform.heliosFolders.begin(), platform.heliosFolders.end());
  return folders;
}

// A temporary file that is deleted when it goes out of scope.
class CTempOutput {
 public:
  // m_made records whether the file was created, so the destructor deletes only a file that this
  // object made.
  CTempOutput() { m_made = createTempFile(m_path, sizeof m_path) == 1; }
  ~CTempOutput() {
    if (m_made) unlink(m_path);
  }
  // A copy would delete the same file a second time, perhaps while the other object still uses it.
  CTempOutput(const CTempOutput&) = delete;
  CTempOutput& operator=(const CTempOutput&) = delete;

  bool made() const { return m_made; }
  const char* path() const { return m_path; }

 private:
  char m_path[kofiPathBufferSize] = {};
  bool m_made = false;
};

// The tool's output for `key`; false when the tool could not be run or its
// output not read.
bool askTool(const char* preferencesFile, const char* key, int list, std::string* output) {
  // The file lives until this function returns, after its bytes are in *output. If the tool writes
  // nothing, the empty file made here is read and the call succeeds with empty output.
  CTempOutput temp;
  return temp.made() && callHeliosPrefValue(preferencesFile, key, temp.path(), list) &&
         fsiReadFile(temp.path(), output);
}

// "~/rest", "~" and "~%u" lead to the home folder; any other "~" path to no
// path at all (another user's home is not followed).
std::string expandHome(const char* path) {
  if (*path != '~') return path;
  const char* home = getenv("HOME");
  if (!home || !*home) return std::string();
  if (strcmp(path, "~") == 0 || strcasecmp(path, "~%u") == 0) return home;
  if (path[1] != '/') return std::string();
  std::string joined = home;
  if (joined.back() != '/') joined += '/';
  // Further slashes are skipped so that the join has just one: with HOME=/home/u, "~//docs"
  // becomes "/home/u/docs".
  const char* rest = path + 2;
  while (*rest == '/') ++rest;
  return joined + rest;
}

// A volume name beginning with "~" stands for the login name of the process.
std::string expandName(const char* name) { return *name == '~' ? osuGetUserName().getUTF8String() : std::string(name); }

// The machine name, or the host name when there is none.
std::string machineName() {
  CXString name;
  if (getComputerName(0, &name)) return name.getUTF8String();
  return osFileSharingPlatform().hostName();
}

tVolConfig newEntry(u32 isMacintosh, u32 escaping, u32 type, const std::string& server, const std::string& name,
                    const std::string& path) {
  // Zeroing the entry leaves fields without a parameter, such as the zone name, empty.
  tVolConfig entry = {};
  entry.isMacintosh = isMacintosh;
  entry.escaping = escaping;
  entry.type = type;
  entry.encoding = kHeliosEncoding;
  fsiCopyField(entry.serverName, sizeof entry.serverName, server.c_str());
  fsiCopyField(entry.volumeName, sizeof entry.volumeName, name.c_str());
  fsiCopyField(entry.volumePath, sizeof entry.volumePath, path.c_str());
  assurePathEndingSlash(&entry);
  return entry;
}

// Lines of one file, each cut into at most `count` fields at `separators`;
// `unquote` strips quotes from each field. Calls `visit` with the fields.
template <class Visit>
int readFields(const char* path, const char* separators, bool unquote, size_t count, Visit visit) {
  std::string text;
  if (!path || !*path || !fsiReadFile(path, &text)) return 0;
  fsiForEachLine(&text, [&](char* line) {
    std::vector<char*> fields;
    char* rest = line;
    // Text after the last wanted field is dropped: with ":" and a count of 2, "/vol/a:Name:x"
    // gives "/vol/a" and "Name". The fields point into the local text, so they are valid only
    // during the visit.
    while (rest && fields.size() < count) {
      char* field = nullptr;
      splitString(rest, separators, &field, &rest);
      trimString(field);
      // Quotes go after blanks, since a blank outside a quote would hide it from the trimming.
      if (unquote) trimStringQuotes(field);
      // This makes a run of blanks act as one separator. In "disk   pub" the first cut leaves two
      // spaces before "pub", which would otherwise produce empty fields.
      if (rest) trimString(rest);
      fields.push_back(field);
    }
    // Short lines are padded, so a visitor may index every field up to the count. The padding is a
    // string literal and must not be written to.
    fields.resize(count, const_cast<char*>(""));
    visit(fields);
  });
  return 1;
}

// The preferences of one reading, each asked of the tool once.
class CHeliosPreferences {
 public:
  explicit CHeliosPreferences(const char* file) : m_file(file) {}

  // The value of `key`, or "" when it has none.
  const std::string& value(const std::string& key) {
    // Empty answers are cached too, so a missing preference does not start the tool again. The
    // returned reference stays valid while other keys are added, because std::map does not move
    // its elements.
    const auto known = m_values.find(key);
    if (known != m_values.end()) return known->second;
    CXString text;
    return m_values[key] = getHeliosKeyValue(m_file, key.c_str(), &text) ? text.getUTF8String() : std::string();
  }
  // A server name from `key`, or the machine name when the preference is
  // empty.
  std::string serverName(const char* key) {
    const std::string& name = value(key);
    return name.empty() ? machineName() : name;
  }
  // Whether Volumes/K/`publish` is missing or "TRUE".
  bool published(const std::string& volumeKey, const char* publish) {
    const std::string& flag = value(volumeKey + publish);
    return flag.empty() || strcasecmp(flag.c_str(), "TRUE") == 0;
  }
  // Volumes/K/`nameKey` unless it begins with "~".
  std::string volumeName(const std::string& volumeKey, const char* nameKey) {
    const std::string& name = value(volumeKey + nameKey);
    return name.empty() || name[0] == '~' ? std::string() : name;
  }

 private:
  const char* m_file;
  std::map<std::string, std::string> m_values;
};

// The entries of one volume key of the preferences.
void addPreferenceVolume(CHeliosPreferences& preferences, const std::string& key, CListOf<tVolConfig>* volumes) {
  std::string localPath = key;
  // A key that is not an absolute path is looked up inside the installation folders, and the
  // volume is skipped when it is not found there.
  if (key[0] != '/') {
    char found[kofiPathBufferSize];
    if (!findHeliosFile(key.c_str(), found, sizeof found)) return;
    localPath = found;
  }
  std::string escaped;
  // A slash separates the parts of a preference key, so those inside the volume key are escaped:
  // "/data" gives "Volumes/\/data/".
  for (char c : key) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  const std::string volumeKey = "Volumes/" + escaped + "/";

  bool smbMade = false;
  if (preferences.published(volumeKey, "SMBPublish")) {
    const std::string name = preferences.volumeName(volumeKey, "SMBName");
    if (!name.empty()) {
      fsiAppendWithAddressCopies(
          volumes, newEntry(0, kfsiEscapeNone, kfsiFromHeliosSMB, preferences.serverName("Programs/pcshare/hostname"),
                            name, localPath));
      // Set only once an entry was made; a volume published for SMB but lacking a usable name can
      // still get the Windows entry below.
      smbMade = true;
    }
  }
  if (!preferences.published(volumeKey, "AFPPublish")) return;
  const std::string name = preferences.volumeName(volumeKey, "AFPName");
  if (name.empty()) return;
  tVolConfig entry = newEntry(1, kfsiEscapeCaretHex, kfsiFromHeliosAFP, preferences.serverName("Global/Programs/name"),
                              name, localPath);
  const std::string& zone = preferences.value("Global/Programs/zone");
  fsiCopyField(entry.zoneName, sizeof entry.zoneName, zone.empty() ? "*" : zone.c_str());
  fsiAppendWithAddressCopies(volumes, entry);
  if (smbMade) return;
  // The Windows entry reuses the AFP one, so it keeps that entry's type, server, name and zone.
  entry.isMacintosh = 0;
  entry.escaping = kfsiEscapeNone;
  fsiAppendWithAddressCopies(volumes, entry);
}

}  // namespace

int findHeliosFile(const char* relativePath, char* path, unsigned long size) {
  if (size > 0) *path = 0;
  for (const std::string& folder : installationFolders()) {
    fsiCopyField(path, size, (folder + "/" + relativePath).c_str());
    struct stat info;
    // The test uses the buffer, not the joined string, so it judges exactly the path the caller
    // receives, even when cut to fit.
    if (stat(path, &info) == 0) return 1;
  }
  return 0;
}

int callHeliosPrefValue(const char* preferencesFile, const char* key, const char* outputFile, int list) {
  char tool[kofiPathBufferSize];
  if (!findHeliosFile("bin/prefvalue", tool, sizeof tool)) return 0;
  // The argument list is built before the fork because allocating memory in the child is not
  // async-signal-safe.
  std::vector<const char*> arguments = {tool};
  if (list) arguments.push_back("-l");
  for (const char* argument : {"-k", key, "-p", preferencesFile, "-f", outputFile}) arguments.push_back(argument);
  arguments.push_back(nullptr);

  // The close-on-exec flag keeps this descriptor out of the tool; the copies made by dup2 do not
  // carry the flag.
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(tool, const_cast<char* const*>(arguments.data()));
    // Reached only when execv fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it inherited.
    _exit(127);
  }
  close(devNull);
  if (child < 0) return 0;
  int status = 0;
  // Waiting reaps the child and lets the tool finish before its output is read; a wait interrupted
  // by a signal is repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 1;
}

int getHeliosKeyValue(const char* preferencesFile, const char* key, CXString* value) {
  value->setChars(nullptr);
  std::string output;
  if (!askTool(preferencesFile, key, 0, &output)) return 0;
  output.erase(std::min(output.size(), output.find_first_of("\n\r")));
  value->setChars(output.c_str());
  return output.empty() ? 0 : 1;
}

int readHeliosPreferenceVolumes(const char* preferencesFile, CListOf<tVolConfig>* volumes) {
  std::string output;
  if (!preferencesFile || !*preferencesFile || !askTool(preferencesFile, "Volumes", 1, &output)) return 0;
  std::vector<std::string> keys;
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    trimString(line.data());
    // trimString shortens only the C string in the buffer, so the size must be brought back in
    // line before empty() and the stored key can rely on it.
    line.resize(strlen(line.c_str()));
    // The first blank line ends the list; keys beginning with "~" are merely passed over.
    if (line.empty()) break;
    if (line[0] != '~') keys.push_back(line);
  }
  // One cache serves all keys, so the server names and the zone are asked for once per reading.
  CHeliosPreferences preferences(preferencesFile);
  for (const std::string& key : keys) addPreferenceVolume(preferences, key, volumes);
  return 1;
}

int readConfigFileES(const char* path, CListOf<tVolConfig>* volumes) {
  const std::string server = machineName();
  return readFields(path, ":", false, 2, [&](const std::vector<char*>& fields) {
    const std::string localPath = expandHome(fields[0]);
    const std::string name = expandName(fields[1]);
    // A line without a second field arrives with an empty name from the padding and is skipped
    // here.
    if (localPath.empty() || name.empty()) return;
    fsiAppendWithAddressCopies(volumes, newEntry(1, kfsiEscapeCaretHex, kfsiFromHeliosAFP, server, name, localPath));
  });
}

int readConfigFilePCShare(const char* path, CListOf<tVolConfig>* volumes) {
  const std::string server = machineName();
  return readFields(path, " \t", true, 3, [&](const std::vector<char*>& fields) {
    // The fields are the word "disk", the name and the path, so name and path stand in the
    // opposite order to the EtherShare file.
    if (strcasecmp(fields[0], "disk") != 0) return;
    const std::string name = expandName(fields[1]);
    const std::string localPath = expandHome(fields[2]);
    if (localPath.empty() || name.empty()) return;
    fsiAppendWithAddressCopies(volumes, newEntry(0, kfsiEscapeNone, kfsiFromHeliosSMB, server, name, localPath));
  });
}

void fsiAppendWithAddressCopies(CListOf<tVolConfig>* volumes, const tVolConfig& entry) {
  if (entry.serverName[0]) volumes->append(entry);
  // The address copies are made even when the entry itself was left out for lack of a server name.
  for (const std::string& address : osFileSharingPlatform().localAddresses()) {
    tVolConfig copy = entry;
    fsiCopyField(copy.serverName, sizeof copy.serverName, address.c_str());
    volumes->append(copy);
  }
}
