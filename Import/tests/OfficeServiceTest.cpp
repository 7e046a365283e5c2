// The office service over the installed suite and its built worker: the
// messages where the suite is missing or the service is off, requests
// served, a call past its time bound and an instance killed during a call
// each failing that call alone with the next served by a fresh instance,
// the number of instances, and no suite process left once the service or
// its process is gone. The tests that need the suite skip, saying so,
// where it is not installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "COfficeService.h"
#include "OfficeSuiteSupport.h"
#include "TestPaths.h"

namespace office_service_test {

namespace fs = std::filesystem;
using namespace office_test;

class OfficeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path().string() + "/office-service-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  tOfficeServiceSettings settings() const {
    tOfficeServiceSettings settings;
    settings.worker = OFFICE_WORKER;
    settings.profileRoot = folder + "/profiles";
    return settings;
  }

  // A small RTF document of its own name.
  std::string document(const std::string& name) const {
    const std::string path = folder + "/" + name + ".rtf";
    std::ofstream(path) << "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs40 " << name << "\\par}";
    return path;
  }

  bool renderPage(COfficeService& service, const std::string& name, std::string* error = nullptr) const {
    std::vector<std::string> reply;
    const std::string picture = folder + "/" + name + ".png";
    return service.call({"render-page", document(name), picture}, &reply, error) && fs::exists(picture);
  }

  // The sockets the instances whose profiles lie under the settings'
  // profile folder list, as their workers wrote them down.
  std::vector<std::string> listedSockets() const {
    std::vector<std::string> sockets;
    for (const auto& profile : fs::directory_iterator(folder + "/profiles")) {
      std::ifstream listed(profile.path() / "sockets");
      for (std::string path; std::getline(listed, path);) sockets.push_back(path);
    }
    return sockets;
  }

  static std::set<pid_t> groupsOf(COfficeService& service) {
    const std::vector<pid_t> groups = service.officeGroups();
    return std::set<pid_t>(groups.begin(), groups.end());
  }

  std::string folder;
};

// Without a suite or with the service off every call fails at once with a
// message that says what to do, and nothing is started. A first start
// removes the profile folders that processes which are gone left.
TEST_F(OfficeServiceTest, MissingOrTurnedOffFailsEveryCallSayingWhy) {
  const struct {
    const char* office;
    bool enabled;
    const char* told;
  } cases[] = {
      {"velmora-no-such-office-suite", true, "libreoffice-impress-nogui, libreoffice-writer-nogui and python3-uno"},
      {"soffice", false, "turned off (VELMORA_OFFICE_SERVICE)"},
  };
  // 4194305 is above the largest process ID Linux gives.
  const std::string left = folder + "/profiles/4194305-0",
                    live = folder + "/profiles/" + std::to_string(getpid()) + "-7";
  fs::create_directories(left);
  fs::create_directories(live);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.office);
    tOfficeServiceSettings changed = settings();
    changed.office = c.office;
    changed.enabled = c.enabled;
    COfficeService service(changed);
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string error;
      EXPECT_FALSE(renderPage(service, "missing", &error));
      EXPECT_NE(std::string::npos, error.find(c.told)) << error;
      EXPECT_EQ(error, COfficeService::lastError());
    }
    EXPECT_TRUE(service.officeGroups().empty());
    EXPECT_TRUE(service.version().empty());
  }
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(live));
}

// The worker whose suite runs in `group`: the suite's parent's parent
// (the worker started the soffice script, which runs the suite).
pid_t findWorkerOf(pid_t group) {
  for (pid_t pid = group; pid > 1;) {
    const std::string command = fileBytes("/proc/" + std::to_string(pid) + "/cmdline");
    if (command.find("officeworker") != std::string::npos) return pid;
    const std::string stat = fileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    long parent = 0;
    if (close == std::string::npos || std::sscanf(stat.c_str() + close + 2, "%*c %ld", &parent) != 1) return 0;
    pid = pid_t(parent);
  }
  return 0;
}

class OfficeSuiteTest : public OfficeServiceTest {
 protected:
  void SetUp() override {
    const std::string missing = suiteMissing();
    if (!missing.empty()) GTEST_SKIP() << "the office suite is needed: " << missing;
    OfficeServiceTest::SetUp();
  }
};

// A call past its time bound fails that call and stops its instance with
// all its processes; with the bound back, a fresh instance serves.
TEST_F(OfficeSuiteTest, ACallPastItsTimeBoundFailsAloneAndAFreshInstanceServesTheNext) {
  COfficeService service(settings());
  ASSERT_TRUE(renderPage(service, "first"));
  EXPECT_FALSE(service.version().empty());
  const std::set<pid_t> first = groupsOf(service);
  ASSERT_EQ(1u, first.size());

  tOfficeServiceSettings hurried = settings();
  hurried.timeLimitSeconds = 0.001;
  service.setSettings(hurried);
  EXPECT_TRUE(groupsEnd(first)) << "the instance stopped by the new settings";
  std::string error;
  EXPECT_FALSE(renderPage(service, "hurried", &error));
  EXPECT_NE(std::string::npos, error.find("did not answer within 0.001 s")) << error;
  EXPECT_TRUE(service.officeGroups().empty());

  service.setSettings(settings());
  COfficeService::clearLastError();
  ASSERT_TRUE(renderPage(service, "after"));
  EXPECT_TRUE(COfficeService::lastError().empty());
  const std::set<pid_t> fresh = groupsOf(service);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_EQ(0u, first.count(*fresh.begin()));
}

// The suite killed while a call waits on it (stopped first, so that the
// call cannot finish before the kill): that call fails, the next one is
// served by a fresh instance; a worker killed while idle fails no call.
TEST_F(OfficeSuiteTest, AnInstanceKilledDuringACallFailsThatCallAlone) {
  COfficeService service(settings());
  ASSERT_TRUE(renderPage(service, "first"));
  const std::set<pid_t> killed = groupsOf(service);
  ASSERT_EQ(1u, killed.size());
  const pid_t group = *killed.begin();
  ASSERT_EQ(0, kill(-group, SIGSTOP));
  std::string error;
  auto call = std::async(std::launch::async, [&] { return renderPage(service, "during", &error); });
  ASSERT_EQ(0, kill(-group, SIGKILL));
  EXPECT_FALSE(call.get());
  EXPECT_NE(std::string::npos, error.find("ended during the call")) << error;
  EXPECT_TRUE(groupsEnd(killed));

  ASSERT_TRUE(renderPage(service, "after"));
  const std::set<pid_t> fresh = groupsOf(service);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_NE(group, *fresh.begin());

  // A worker that dies while its instance is idle costs no call: its
  // process group, which the suite's is not, is killed as a whole.
  const pid_t worker = getpgid(findWorkerOf(*fresh.begin()));
  ASSERT_GT(worker, 0);
  ASSERT_EQ(0, kill(-worker, SIGKILL));
  EXPECT_TRUE(groupsEnd({worker})) << "the worker is gone (a zombie until the service reaps it)";
  std::string idleError;
  EXPECT_TRUE(renderPage(service, "after-idle", &idleError)) << idleError;
  EXPECT_TRUE(groupsEnd(fresh)) << "the suite of the killed worker";
  EXPECT_EQ(0u, fresh.count(*groupsOf(service).begin()));
}

// The sockets a suite makes in the temporary folder, its bridge's and the
// one through which a second start would join it, go with their instance
// whether it is stopped (the suite ends itself) or its suite is killed
// (the service removes them).
TEST_F(OfficeSuiteTest, NoSocketOfASuiteOutlivesItsInstance) {
  const struct {
    const char* name;
    void (*end)(COfficeService& service);
  } cases[] = {
      {"stopped", [](COfficeService& service) { service.stop(); }},
      {"its suite killed",
       [](COfficeService& service) {
         for (const pid_t group : service.officeGroups()) ASSERT_EQ(0, kill(-group, SIGKILL));
         EXPECT_TRUE(service.version().empty()) << "the call that finds the suite gone";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COfficeService service(settings());
    ASSERT_TRUE(renderPage(service, "sockets"));
    const std::vector<std::string> sockets = listedSockets();
    ASSERT_EQ(2u, sockets.size());
    for (const std::string& socket : sockets) EXPECT_TRUE(fs::is_socket(socket)) << socket;
    c.end(service);
    for (const std::string& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
    EXPECT_TRUE(fs::is_empty(folder + "/profiles"));
  }
}

// The first suite that ends itself leaves its profile as the
// installation's template, with no trace of the documents it read; the
// next instances start from it, and one left by another version of the
// suite is replaced.
TEST_F(OfficeSuiteTest, TheFirstSuiteThatEndsItselfLeavesTheTemplateTheNextStartFrom) {
  const std::string kept = folder + "/profiles-template", written = kept + "/velmora-suite-version";
  std::string version;
  {
    COfficeService first(settings());
    ASSERT_TRUE(renderPage(first, "private-name"));
    version = first.version();
    EXPECT_FALSE(fs::exists(kept)) << "made when the suite ends";
  }
  ASSERT_TRUE(fs::is_regular_file(written));
  EXPECT_EQ(version, fileBytes(written));
  for (const auto& entry : fs::recursive_directory_iterator(kept)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(std::string::npos, fileBytes(entry.path().string()).find("private-name")) << entry.path();
    }
  }

  std::ofstream(kept + "/marker") << "from the template";
  std::ofstream(written) << "0.0";
  COfficeService next(settings());
  ASSERT_TRUE(renderPage(next, "next"));
  int started = 0;
  for (const auto& profile : fs::directory_iterator(folder + "/profiles")) {
    started += fs::exists(profile.path() / "user" / "marker") ? 1 : 0;
  }
  EXPECT_EQ(1, started) << "the instance's profile is the template's copy";
  next.stop();
  EXPECT_EQ(version, fileBytes(written)) << "the other version's template replaced";
  EXPECT_TRUE(fs::exists(kept + "/marker")) << "by the profile made from it";
}

// Parallel callers share at most the instances the settings allow, and
// every call is served.
TEST_F(OfficeSuiteTest, ParallelCallsShareAtMostTheAllowedInstances) {
  for (const unsigned instances : {1u, 2u}) {
    SCOPED_TRACE(instances);
    tOfficeServiceSettings shared = settings();
    shared.instances = instances;
    COfficeService service(shared);
    std::vector<std::future<bool>> calls;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "parallel" + std::to_string(instances) + "-" + std::to_string(i);
      calls.push_back(std::async(std::launch::async, [&, name] { return renderPage(service, name); }));
    }
    for (auto& call : calls) EXPECT_TRUE(call.get());
    EXPECT_LE(service.officeGroups().size(), size_t(instances));
    EXPECT_GE(service.officeGroups().size(), 1u);
  }
}

// Two services of one process (two plug-ins each compile one in) start
// suites of their own: a suite given another's profile would join it
// instead, and one service's kill would end the other's suite.
TEST_F(OfficeSuiteTest, TwoServicesOfOneProcessHaveSuitesOfTheirOwn) {
  COfficeService one(settings()), other(settings());
  ASSERT_TRUE(renderPage(one, "one"));
  ASSERT_TRUE(renderPage(other, "other"));
  const std::set<pid_t> ones = groupsOf(one), others = groupsOf(other);
  ASSERT_EQ(1u, ones.size());
  ASSERT_EQ(1u, others.size());
  EXPECT_NE(*ones.begin(), *others.begin());
  one.stop();
  EXPECT_TRUE(groupsEnd(ones));
  COfficeService::clearLastError();
  EXPECT_TRUE(renderPage(other, "other-again")) << COfficeService::lastError();
  EXPECT_EQ(others, groupsOf(other));
}

// No suite process outlives the service, nor the process that started it
// when that ends without destroying it (as a killed tool or server does),
// and the instances' profile folders go with them.
TEST_F(OfficeSuiteTest, NoSuiteProcessOutlivesTheServiceOrItsProcess) {
  std::set<pid_t> stopped;
  {
    COfficeService service(settings());
    ASSERT_TRUE(renderPage(service, "stopped"));
    stopped = groupsOf(service);
  }
  EXPECT_TRUE(groupsEnd(stopped));
  EXPECT_TRUE(fs::is_empty(folder + "/profiles"));

  int channel[2];
  ASSERT_EQ(0, pipe(channel));
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    close(channel[0]);
    auto* service = new COfficeService(settings());
    pid_t group = 0;
    if (renderPage(*service, "abandoned") && service->officeGroups().size() == 1) group = service->officeGroups()[0];
    (void)!write(channel[1], &group, sizeof group);
    _exit(0);
  }
  close(channel[1]);
  pid_t abandoned = 0;
  EXPECT_EQ(ssize_t(sizeof abandoned), read(channel[0], &abandoned, sizeof abandoned));
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_GT(abandoned, 0);
  EXPECT_TRUE(groupsEnd({abandoned}));
  // The worker ended its suite, which took its sockets with it.
  const std::vector<std::string> sockets = listedSockets();
  EXPECT_EQ(2u, sockets.size());
  for (const std::string& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
}

}  // namespace office_service_test
