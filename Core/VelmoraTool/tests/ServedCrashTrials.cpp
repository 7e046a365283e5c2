// The served crash trials (ServedCrashTrials.h).

#include "ServedCrashTrials.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "ServedInstallation.h"

namespace {

typedef std::map<std::string, unsigned long long> tNames;  // name: how many records have it

// The queries through which a restarted catalog is read, each over another
// index: every one must find the same records.
constexpr const char* kIndexQueries[] = {"\"Asset data size\" >= 0", "\"Record creation date\" >= 1/1/1990",
                                         "\"File format\" ? JPEG"};
constexpr char kRebuiltLine[] = "is damaged; it is being rebuilt";

tNames namesOf(const std::vector<std::string>& names) {
  tNames counted;
  for (const std::string& name : names) ++counted[name];
  return counted;
}

class CTrials {
 public:
  CTrials(const tServedCrashSetup& setup, unsigned seed) : m_setup(setup), m_random(seed) {}

  tServedCrashCounts run(unsigned trials) {
    // The trials catalog sample images alone, and measure no log-in.
    const std::string& root = m_installation.root();
    if (!fail(m_installation.make(m_setup.appFolder)) && !fail(keepSampleImagePlugIns(root)) &&
        !fail(storeQuickAdministratorHash(root)) && !fail(m_installation.startServer())) {
      for (unsigned trial = 0; trial < trials && m_installation.serving(); ++trial) runTrial(trial);
    }
    return m_counts;
  }

 private:
  // Records `problem` as the first failure when it is one; whether it is.
  bool fail(const std::string& problem) {
    if (!problem.empty() && m_counts.firstFailure.empty()) m_counts.firstFailure = problem;
    return !problem.empty();
  }

  void runTrial(unsigned trial) {
    const std::string samples = m_installation.writeSamples("trial" + std::to_string(trial), m_setup.files);
    if (fail(samples.empty() ? "no samples for trial " + std::to_string(trial) : std::string())) return;
    ++m_counts.trials;
    const unsigned killAfter = std::uniform_int_distribution<unsigned>(1, m_setup.files)(m_random);
    const unsigned delay = std::uniform_int_distribution<unsigned>(0, m_setup.mostDelayMicroseconds)(m_random);
    catalogAndKill(samples, killAfter, delay);
    const size_t rebuiltBefore = occurrencesIn(m_installation.serverLog(), kRebuiltLine);
    if (!m_installation.startServer().empty()) {
      ++m_counts.refusedOpens;
      fail("the server did not start again after trial " + std::to_string(trial));
      return;
    }
    m_counts.repaired += unsigned(occurrencesIn(m_installation.serverLog(), kRebuiltLine) - rebuiltBefore);
    check(trial);
  }

  // Catalogs `samples`, killing the server after the `killAfter`-th record
  // the tool reports added, `delay` microseconds later (once the tool has
  // ended when it reports fewer).
  void catalogAndKill(const std::string& samples, unsigned killAfter, unsigned delay) {
    CRunningProgram tool(m_installation.root() + "/bin/VelmoraTool",
                         m_installation.toolArguments("-catalog", {samples}), {servedPasswordVariable()},
                         m_installation.root() + "/var/tool.err");
    unsigned added = 0;
    std::string line;
    while (tool.started() && tool.nextLine(&line)) {
      if (line.rfind("A\t", 0) != 0) continue;
      const std::string::size_type tab = line.find('\t', 2);
      ++m_acknowledged[line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2)];
      ++m_counts.acknowledged;
      if (++added == killAfter) kill(delay);
    }
    tool.finish();
    if (m_installation.serving()) kill(delay);
  }

  void kill(unsigned delay) {
    if (!m_installation.serving()) return;
    if (delay) std::this_thread::sleep_for(std::chrono::microseconds(delay));
    m_installation.endServer(SIGKILL);
  }

  void check(unsigned trial) {
    std::vector<tNames> seen;
    for (const char* query : kIndexQueries) {
      const tToolRun found = m_installation.searchAll(CServedInstallation::kCatalog, query);
      if (found.status != 0) {
        ++m_counts.refusedOpens;
        fail("the catalog was not searched after trial " + std::to_string(trial) + ": " + found.err);
        return;
      }
      seen.push_back(namesOf(searchedNames(found)));
    }
    if (std::any_of(seen.begin(), seen.end(), [&](const tNames& names) { return names != seen.front(); })) {
      ++m_counts.torn;
      fail("the indexes disagree after trial " + std::to_string(trial));
    }
    unsigned long long found = 0, lost = 0;
    for (const auto& [name, count] : seen.front()) found += count;
    for (const auto& [name, count] : m_acknowledged) {
      const auto at = seen.front().find(name);
      const unsigned long long held = at == seen.front().end() ? 0 : at->second;
      if (held < count) lost += count - held;
    }
    m_counts.found = found;
    // Lost records stay lost: only the trial that lost them counts them.
    if (lost > m_lostSoFar) {
      m_counts.lost += lost - m_lostSoFar;
      m_lostSoFar = lost;
      fail(std::to_string(lost) + " records reported added were missing after trial " + std::to_string(trial));
    }
  }

  const tServedCrashSetup m_setup;
  std::mt19937 m_random;
  CServedInstallation m_installation;
  tServedCrashCounts m_counts;
  tNames m_acknowledged;
  unsigned long long m_lostSoFar = 0;
};

}  // namespace

tServedCrashCounts runServedCrashTrials(const tServedCrashSetup& setup, unsigned trials, unsigned seed) {
  return CTrials(setup, seed).run(trials);
}
