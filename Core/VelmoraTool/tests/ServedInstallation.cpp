// A served installation (ServedInstallation.h).

#include "ServedInstallation.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "ApplicationFolderCopy.h"
#include "FreeLoopbackPort.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr char kStartedLine[] = "Velmora server started";
// CServedInstallation::kPassword's salted SHA-512 crypt(3) hash (the
// setting "$6$rounds=1000$VelmoraTestSalt$"), the form the server stores
// where the system's crypt has no yescrypt (secPassword.h).
constexpr char kPasswordHash[] =
    "$6$rounds=1000$VelmoraTestSalt$"
    ".G4yt3t7qiBsTEvcqCT5kKZ5AZr2N7veO9RIV1G4r2FRgVBYXrlJyEXhQ74fKSl.wpfyc3wAlXEpfN4KjQblc.";

// Writes `text` as the server's configuration file `path`; what went
// wrong, empty when nothing did.
std::string writeServerConfiguration(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out ? std::string() : "the server's configuration was not written";
}

// An installation as make() hands it out, but for its port.
struct tPreparedInstallation {
  std::string root;
  unsigned port = 0;
  // What went wrong, empty when nothing did.
  std::string problem;
};

// The copy of an application folder made ready once per process, with
// the same bare catalogs, by the folder's own programs; every installation
// of the process then starts as a copy of it, which spares each case the
// catalog maker's runs. It goes when the process that made it ends (not a
// forked child of it).
class CPreparedInstallations {
 public:
  ~CPreparedInstallations() {
    if (getpid() != m_maker) return;
    std::error_code ignored;
    for (const auto& [folder, prepared] : m_prepared) fs::remove_all(prepared.root, ignored);
  }

  static const tPreparedInstallation& of(const std::string& appFolder, const std::vector<std::string>& bareCatalogs) {
    static CPreparedInstallations installations;
    const std::lock_guard<std::mutex> hold(installations.m_lock);
    const auto key = std::make_pair(appFolder, bareCatalogs);
    const auto known = installations.m_prepared.find(key);
    if (known != installations.m_prepared.end()) return known->second;
    tPreparedInstallation& prepared = installations.m_prepared[key];
    prepared.problem = prepare(appFolder, bareCatalogs, &prepared);
    return prepared;
  }

 private:
  static std::string prepare(const std::string& appFolder, const std::vector<std::string>& bareCatalogs,
                             tPreparedInstallation* prepared) {
    char pattern[] = "/tmp/velmora-served-prepared-XXXXXX";
    if (!mkdtemp(pattern)) return "no folder for the installation";
    prepared->root = pattern;
    std::error_code error = copyApplicationFolder(appFolder, prepared->root);
    if (error) return "the application folder was not copied: " + error.message();
    // The installation starts knowing no server: the build's folder keeps
    // the certificates of whatever ran in it, and a port picked again would
    // meet the old certificate of another server under its name.
    fs::remove(prepared->root + "/conf/known_servers", error);
    if (error) return "the known servers were not removed: " + error.message();
    // The tests catalog the sample images only: the configurable filter
    // would also catalog the samples' manifest, a file of no known format.
    fs::remove(prepared->root + "/lib/Filters/ConfigurableImport.so", error);
    if (error) return "the configurable filter was not removed: " + error.message();
    prepared->port = freeLoopbackPort();
    std::vector<std::vector<std::string>> runs = {{"-port", std::to_string(prepared->port), "-admin",
                                                   CServedInstallation::kAdministrator, CServedInstallation::kCatalog}};
    for (const std::string& name : bareCatalogs) runs.push_back({"-bare", name});
    for (const std::vector<std::string>& arguments : runs) {
      const tToolRun made =
          ::runProgram(prepared->root + "/bin/VelmoraMakeCatalog", arguments, {servedPasswordVariable()});
      if (made.status != 0) return "the catalog " + arguments.back() + " was not made: " + made.err;
    }
    return std::string();
  }

  const pid_t m_maker = getpid();
  std::mutex m_lock;
  // By application folder and bare catalogs.
  std::map<std::pair<std::string, std::vector<std::string>>, tPreparedInstallation> m_prepared;
};

// The server's configuration file of the installation at `root` with the
// port `to` in place of `from`.
std::string movePort(const std::string& root, unsigned from, unsigned to) {
  const std::string path = root + "/conf/server.xml";
  const std::string before = "PortNumber>" + std::to_string(from) + "<";
  std::string text = fileText(path);
  const size_t at = text.find(before);
  if (at == std::string::npos) return "the server's configuration names no port " + std::to_string(from);
  text.replace(at, before.size(), "PortNumber>" + std::to_string(to) + "<");
  return writeServerConfiguration(path, text);
}

}  // namespace

std::string addServerSettings(const std::string& root, const tServerSettings& settings) {
  const std::string path = root + "/conf/server.xml";
  std::string xml = fileText(path);
  const std::string::size_type end = xml.rfind("</");
  if (end == std::string::npos || xml.find("Config>", end) == std::string::npos)
    return "the server's configuration ends in no Config element: " + xml;
  const std::string::size_type colon = xml.find(':', end);
  const std::string prefix = colon < xml.find('>', end) ? xml.substr(end + 2, colon - end - 1) : std::string();
  std::string added;
  for (const auto& [name, value] : settings) added += "<" + prefix + name + ">" + value + "</" + prefix + name + ">";
  xml.insert(end, added);
  return writeServerConfiguration(path, xml);
}

std::string keepSampleImagePlugIns(const std::string& root) {
  static const char* const kKept[] = {"JpegImport.so", "PosixFileStore.so"};
  for (const char* folder : {"Filters", "AssetStores"}) {
    std::error_code error;
    std::vector<fs::path> removed;
    for (fs::directory_iterator entry(root + "/lib/" + folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const fs::path& path = entry->path();
      if (path.extension() == ".so" &&
          std::find(std::begin(kKept), std::end(kKept), path.filename()) == std::end(kKept))
        removed.push_back(path);
    }
    for (const fs::path& path : removed)
      if (!error) fs::remove(path, error);
    if (error) return std::string("the plug-ins of ") + folder + " were not removed: " + error.message();
  }
  return std::string();
}

std::string storeQuickAdministratorHash(const std::string& root) {
  const std::string path = root + "/conf/server.xml", element = "AdministratorPassword>";
  std::string text = fileText(path);
  const size_t start = text.find(element);
  const size_t end = start == std::string::npos ? start : text.find('<', start);
  if (end == std::string::npos) return "the server's configuration holds no administrator's password";
  text.replace(start + element.size(), end - start - element.size(), kPasswordHash);
  return writeServerConfiguration(path, text);
}

std::string servedPasswordVariable() { return std::string("VELMORA_PASSWORD=") + CServedInstallation::kPassword; }

std::vector<std::string> searchedNames(const tToolRun& search) {
  std::vector<std::string> names;
  std::istringstream lines(search.out);
  std::string line;
  // The first line is the count; each further one a record's folder path
  // and its name.
  for (std::getline(lines, line); search.status == 0 && std::getline(lines, line);)
    names.push_back(line.substr(line.rfind('/') + 1));
  return names;
}

CServedInstallation::~CServedInstallation() {
  if (m_server > 0) endServer(SIGKILL);
  if (m_root.empty()) return;
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

std::string CServedInstallation::make(const std::string& appFolder, const std::vector<std::string>& bareCatalogs) {
  const tPreparedInstallation& prepared = CPreparedInstallations::of(appFolder, bareCatalogs);
  if (!prepared.problem.empty()) return prepared.problem;
  char pattern[] = "/tmp/velmora-served-XXXXXX";
  if (!mkdtemp(pattern)) return "no folder for the installation";
  m_root = pattern;
  // The copy leaves var empty, where the catalog maker left the
  // installation's registry.
  std::error_code error = copyApplicationFolder(prepared.root, m_root);
  if (!error) {
    fs::copy(prepared.root + "/var", m_root + "/var", fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             error);
  }
  if (error) return "the prepared installation was not copied: " + error.message();
  m_port = freeLoopbackPort();
  return movePort(m_root, prepared.port, m_port);
}

int CServedInstallation::endServer(int signal) {
  int status = 0;
  if (m_server <= 0) return status;
  kill(m_server, signal);
  waitpid(m_server, &status, 0);
  m_server = -1;
  return status;
}

std::string CServedInstallation::serverOutput() const { return fileText(m_root + "/var/server.out"); }

std::string CServedInstallation::serverLog() const { return fileText(m_root + "/var/logs/VelmoraServer.log"); }

std::string CServedInstallation::startServer() {
  if (m_server > 0) return "the server runs already";
  const std::string program = m_root + "/bin/VelmoraServer", output = m_root + "/var/server.out";
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp = childEnvironment({});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appended: a restarted server's output follows the earlier one's.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t server = -1;
  const size_t earlier = fileText(output).size();
  const int spawned = posix_spawn(&server, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "the server program was not started";
  m_server = server;
  const auto giveUp = std::chrono::steady_clock::now() + kStartTimeout;
  while (fileText(output).find(kStartedLine, earlier) == std::string::npos) {
    int status = 0;
    if (waitpid(m_server, &status, WNOHANG) == m_server || std::chrono::steady_clock::now() > giveUp) {
      m_server = -1;
      return "the server did not start: " + fileText(output).substr(earlier);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string();
}

std::string CServedInstallation::address() const { return "localhost:" + std::to_string(m_port); }

std::string CServedInstallation::writeSamples(const std::string& name, unsigned count) const {
  const std::string folder = m_root + "/" + name;
  const tToolRun written = runProgram("VelmoraSampleImages", {folder, std::to_string(count)});
  return written.status == 0 ? folder : std::string();
}

tToolRun CServedInstallation::runProgram(const std::string& name, const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment) const {
  std::vector<std::string> variables(environment);
  variables.push_back(servedPasswordVariable());
  return ::runProgram(m_root + "/bin/" + name, arguments, variables);
}

std::vector<std::string> CServedInstallation::toolArguments(const std::string& command,
                                                            const std::vector<std::string>& arguments,
                                                            const std::string& catalog) const {
  std::vector<std::string> all = {command, "-server", address(), "-user", kAdministrator, "-catname", catalog};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

tToolRun CServedInstallation::searchAll(const std::string& catalog, const std::string& query) const {
  return runProgram("VelmoraSearch", {"-server", address(), "-user", kAdministrator, "-catname", catalog,
                                      query.empty() ? "\"Asset data size\" >= 0" : query});
}
