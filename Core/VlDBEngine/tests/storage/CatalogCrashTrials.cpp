// The crash trials of the catalog engine (CatalogCrashTrials.h), and the
// kind that writes through the physical file's interfaces.

#include "storage/CatalogCrashTrials.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "CInterfacePtr.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "storage/CatalogCrashPlan.h"
#include "support/ChildProcess.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

struct PhysicalFileRelease {
  void operator()(CPhysicalFile* file) const { file->ExternalRelease(); }
};
typedef std::unique_ptr<CPhysicalFile, PhysicalFileRelease> tPhysicalFile;

// The environment is fixed, so that nothing in a trial's check depends on the time: the clock
// always says 0, the journal granularity is 0 and reports of failed writes are dropped.
tPhysicalFile newPhysicalFile() {
  tPhysicalFileEnvironment environment;
  environment.now = [] { return 0.0; };
  environment.journalGranularity = [] { return 0u; };
  environment.reportFailedWrite = [](const CXString&) {};
  return tPhysicalFile(new CPhysicalFile(kEngineFileCatalog, environment));
}

// A journaled catalog at `path` with empty logical files 1 to
// kCrashLogicalFiles, closed cleanly.
bool makePagesCatalog(const std::string& path, std::string* problem) {
  tPhysicalFile file = newPhysicalFile();
  bool made = file->create(crashFileRefFor(path));
  for (int lf = 1; made && lf <= kCrashLogicalFiles; ++lf) {
    int number = 0;
    CInterfacePtr<ILogicalFile> created;
    // The number has to match because the plan and transactionFound address logical files as 1 to
    // kCrashLogicalFiles. The first mismatch or failure ends the loop through `made`.
    made = file->create(&number, &created) && number == lf;
  }
  if (made && file->useJournaling(1) && file->close(0)) return true;
  *problem = crashErrorText("the catalog cannot be made");
  return false;
}

// The last commit the writer reported before it died.
struct tWriterRun {
  // Stays false when the writer never started or ended by itself; runCrashTrials counts either as
  // a failed trial and does not look at the catalog.
  bool killed = false;
  // The wait status of the writer.
  int status = 0;
  unsigned reported = 0;
};

// Runs the writer on `catalog` until it has reported `commits` commits,
// waits `delay` microseconds and kills it.
tWriterRun runAndKill(const tCrashTrialSetup& setup, const std::string& catalog, unsigned commits,
                      unsigned delay) {
  tWriterRun run;
  CPipedChild writer({setup.writer, setup.componentsModule, catalog});
  if (!writer.started()) return run;
  bool sent = false;
  // With no commit to wait for, the kill is timed from the start of the process. Waiting for
  // output here would rule out a kill before the first commit.
  if (commits == 0) {
    usleep(delay);
    sent = writer.kill();
  }
  // After the kill the pipe still yields what the writer printed before it.
  unsigned t = 0;
  // Reading goes on after the kill until the pipe ends, so `reported` can exceed `commits`. With
  // commits = 3, the kill is started by reading "commit 3", but a 4 and a 5 printed during the
  // delay are still read and reported becomes 5. `sent` keeps the kill from being repeated for
  // them.
  while (std::fscanf(writer.output(), "commit %u\n", &t) == 1) {
    run.reported = t;
    if (!sent && t >= commits) {
      usleep(delay);
      sent = writer.kill();
    }
  }
  run.status = writer.wait();
  run.killed = killedBySigkill(run.status);
  return run;
}

// Opens the catalog (replaying its journal) and finds the transaction that
// its logical files hold; *problem says what is wrong when they do not
// hold one whole transaction.
bool transactionFound(const std::string& catalog, unsigned* found, std::string* problem) {
  std::ostringstream text;
  tPhysicalFile file = newPhysicalFile();
  if (!file->open(crashFileRefFor(catalog), nullptr)) {
    *problem = crashErrorText("the catalog does not open");
    return false;
  }
  bool first = true;
  for (int lf = 1; lf <= kCrashLogicalFiles; ++lf) {
    CInterfacePtr<ILogicalFile> logical;
    unsigned pages = 0;
    if (!file->get(lf, &logical) || comFailed(logical->getSize(&pages))) {
      *problem = "logical file " + std::to_string(lf) + " cannot be read";
      return false;
    }
    std::string content(kCrashPageBytes, '\0');
    for (unsigned page = 0; page < pages; ++page) {
      // The page number is widened before the multiplication, so the byte offset is computed in 64
      // bits.
      if (comFailed(logical->readBytes(reinterpret_cast<unsigned char*>(content.data()),
                                       (unsigned long long)page * kCrashPageBytes, int(kCrashPageBytes)))) {
        *problem = "a page cannot be read";
        return false;
      }
      // The first page read names the transaction, and the pages after it are compared with that
      // one, not with their own stamps.
      if (first) *found = crashStampOf(content);
      first = false;
      // Compares the whole page, not just its stamp, so a page written only in part is found even
      // when its first bytes are right.
      if (content != crashPageOf(*found, lf, page)) {
        text << "page " << page << " of logical file " << lf << " is not that of transaction " << *found
             << " (its stamp: " << crashStampOf(content) << ")";
        *problem = text.str();
        return false;
      }
    }
    if (first) *found = 0;
    if (pages != crashSizeOf(*found, lf)) {
      text << "logical file " << lf << " has " << pages << " pages, not the " << crashSizeOf(*found, lf)
           << " of transaction " << *found;
      *problem = text.str();
      return false;
    }
  }
  // A catalog that reads well but cannot be closed fails the trial too. The error is cleared
  // because the tests expect none pending once the trials are over.
  if (!file->close(0)) {
    uerResetError();
    *problem = "the catalog does not close";
    return false;
  }
  return true;
}

}  // namespace

// runCrashTrials calls the first function once, to make the model, and the second after each kill.
const tCrashTrialKind kPageCrashTrials = {makePagesCatalog, transactionFound};

// Answers an empty pointer when the reference cannot be made or does not take the path.
CInterfacePtr<IFileRef> crashFileRefFor(const std::string& path) {
  CInterfacePtr<IFileRef> reference;
  const CXString native(path.c_str());
  if (comFailed(createFileRefInstance(&reference)) || comFailed(reference->setNativePath(&native))) {
    return CInterfacePtr<IFileRef>();
  }
  return reference;
}

// Reads the pending error before clearing it; clearing keeps one trial's error out of the next
// trial's message.
std::string crashErrorText(const std::string& what) {
  unsigned error = 0;
  uerGetError(&error);
  uerResetError();
  return what + ": error " + std::to_string(error);
}

tCrashTrialCounts runCrashTrials(const tCrashTrialSetup& setup, const tCrashTrialKind& kind, unsigned trials,
                                 unsigned seed) {
  tCrashTrialCounts counts;
  const std::string model = setup.folder + "/Model.vkf";
  std::string unmade;
  if (!kind.makeCatalog(model, &unmade)) {
    // Without a model no trial can run, so all of them count as failed and the caller's totals
    // still add up.
    counts.trials = counts.failed = trials;
    counts.firstFailure = unmade;
    return counts;
  }
  // The same seed draws the same commit counts and delays again, two draws for each trial; the
  // exact point of each kill still depends on how the processes are scheduled.
  std::mt19937 random(seed);
  std::uniform_int_distribution<unsigned> commitsBeforeKill(0, setup.mostCommitsBeforeKill);
  std::uniform_int_distribution<unsigned> delay(0, setup.mostDelayMicroseconds);
  const std::string catalog = setup.folder + "/Catalog.vkf";
  for (unsigned trial = 0; trial < trials; ++trial) {
    ++counts.trials;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(setup.folder, ignored)) {
      // Everything but the model goes, including a journal left by the last killed writer, which
      // must not be replayed into the fresh copy.
      if (entry.path() != model) std::filesystem::remove(entry.path(), ignored);
    }
    std::filesystem::copy_file(model, catalog, ignored);
    const unsigned commits = commitsBeforeKill(random);
    const tWriterRun run = runAndKill(setup, catalog, commits, delay(random));
    counts.commits += run.reported;
    unsigned found = 0;
    std::string problem;
    if (!run.killed) {
      problem = "the writer was not killed: it ended by itself (wait status " + std::to_string(run.status) + ")";
    } else if (!kind.batchFound(catalog, &found, &problem)) {
      ++counts.torn;
    } else if (found != run.reported && found != run.reported + 1) {
      // The writer can die after a commit and before reporting it, so one batch beyond the report
      // is accepted. With 5 reported, 5 and 6 pass, 4 fails and counts as lost, and 7 fails
      // without counting as lost.
      if (found < run.reported) ++counts.lost;
      problem = "the catalog holds batch " + std::to_string(found);
    }
    if (problem.empty()) {
      // The conditional picks the counter to raise, so each passing trial adds to exactly one of
      // the two and their sum is the number of passes.
      ++(found == run.reported ? counts.lastReported : counts.oneBeyond);
      if (run.reported == 0) ++counts.beforeAnyCommit;
      continue;
    }
    ++counts.failed;
    if (counts.firstFailure.empty()) {
      counts.firstFailure = "trial " + std::to_string(trial + 1) + " (last commit reported: " +
                            std::to_string(run.reported) + "): " + problem;
    }
  }
  return counts;
}
