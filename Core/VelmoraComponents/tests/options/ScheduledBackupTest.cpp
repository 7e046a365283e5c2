// Scheduled backups over the real options store as the local session's
// store, in a server process: the configuration archive of a backup job,
// and the backup thread running a job asked to run now or retrying a
// schedule it could not work out.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CBackupJobConfiguration.h"
#include "CBackupJobSet.h"
#include "CBackupJobStatistics.h"
#include "CInterfacePtr.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "RecordingOptionsStore.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "options/BackupJob.h"
#include "options/BackupThread.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/RoleTestSupport.h"
#include "options/ZipPackerDouble.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

namespace fs = std::filesystem;

const char kJobPath[] = "/SSET/BacJ/[SNam]:[Nightly]";

// A job set named `name` of `subject` into `destination`, run now when
// `runNow`.
CInterfacePtr<IPack> jobSetPack(int subject, bool runNow, const std::string& destination,
                                const char* name = "Nightly") {
  CInterfacePtr<IPack> set = recordPack();
  CInterfacePtr<IPack> configuration = recordPack();
  set->putString("SNam"_4cc, CXString(name));
  configuration->putLong("BckM"_4cc, subject);
  configuration->putString("Dest"_4cc, CXString(destination.c_str()));
  configuration->putBool("ABTF"_4cc, 0);
  configuration->putBool("nwst"_4cc, runNow ? 1 : 0);
  set->putPack("Conf"_4cc, configuration);
  return set;
}

// The real store as the session sees it, whose reads fail while
// `failReads` is set; everything else, listeners included, goes through
// (the recording store gives only its interface answers).
class ReadFailingOptionsStore final : public RecordingOptionsStore {
 public:
  explicit ReadFailingOptionsStore(IOptionsMgr* real) : m_real(real) {
    real->QueryInterface(IID_INotifyOptionsMgr, reinterpret_cast<void**>(&m_notify));
  }

  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override {
    return failReads ? kcomFailure : m_real->loadOptionsPack(path, pack);
  }
  tResultCode loadUserOptions(IPack** pack) override {
    return failReads ? kcomFailure : m_real->loadUserOptions(pack);
  }
  tResultCode saveOptionsPack(const CXString& path, IPack* pack) override {
    return m_real->saveOptionsPack(path, pack);
  }
  tResultCode saveUserLRUs(IPack* lruPack) override { return m_real->saveUserLRUs(lruPack); }
  tResultCode copyUserSet(int listKey, const CXString& from, const CXString& to, int toServer) override {
    return m_real->copyUserSet(listKey, from, to, toServer);
  }
  tResultCode renameUserSet(int listKey, const CXString& oldName, const CXString& newName) override {
    return m_real->renameUserSet(listKey, oldName, newName);
  }
  tResultCode deleteUserSet(int listKey, const CXString& name) override {
    return m_real->deleteUserSet(listKey, name);
  }
  tResultCode newUserSetFromPack(int listKey, const CXString& name, int toServer, IPack* pack) override {
    return m_real->newUserSetFromPack(listKey, name, toServer, pack);
  }
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override {
    return m_notify->addPreferencesChangeListener(path, listener);
  }
  tResultCode removePreferencesChangeListener(const CXString& path, INotifyPrefsChanged* listener) override {
    return m_notify->removePreferencesChangeListener(path, listener);
  }
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged* listener) override {
    return m_notify->removeAllPreferencesChangeListenerEntries(listener);
  }

  std::atomic<bool> failReads{false};

 private:
  CInterfacePtr<IOptionsMgr> m_real;
  CInterfacePtr<INotifyOptionsMgr> m_notify;
};

// The backup thread's clock: the real time, with the moment of each call,
// which the thread makes once per cycle.
std::mutex g_cyclesLock;
std::vector<std::chrono::steady_clock::time_point> g_cycles;

unsigned recordingClock() {
  const std::lock_guard<std::mutex> guard(g_cyclesLock);
  g_cycles.push_back(std::chrono::steady_clock::now());
  return unsigned(std::time(nullptr));
}

std::vector<std::chrono::steady_clock::time_point> cycles() {
  const std::lock_guard<std::mutex> guard(g_cyclesLock);
  return g_cycles;
}

class ScheduledBackupTest : public ServerProcessTest {
 protected:
  // Runs `body` in a server process whose local session works over a real
  // options store of "conf/Options" holding `job`, with the packer's
  // manager served; with `gated` set the session reads through `gate`.
  void withStore(IPack* job, const std::function<void(COptionsMgr* store, ServedBackupAssetStoreMgr&)>& body) {
    withStore(std::vector<CInterfacePtr<IPack>>{CInterfacePtr<IPack>(job)}, body);
  }
  void withStore(const std::vector<CInterfacePtr<IPack>>& jobs,
                 const std::function<void(COptionsMgr* store, ServedBackupAssetStoreMgr&)>& body) {
    fs::create_directories(pathOf("backups"));
    tProcess process;
    process.isServer = true;
    process.withSession = false;
    inServerProcess(process, [&] {
      setOptionsConfigurationFolder(pathOf("conf").c_str());
      CInterfacePtr<IFileRef> file;
      ASSERT_EQ(1, getOptionsServerRef(CXString("BackupJobs.xml"), &file));
      CInterfacePtr<IPack> list = listPack();
      for (IPack* job : jobs) list->appendPack(job);
      ASSERT_EQ(1, saveToFile(list, file));
      COptionsMgr* const store = new COptionsMgr;
      CInterfacePtr<IOptionsMgr> served;
      store->ExternalQueryInterface(IID_IOptionsMgr, reinterpret_cast<void**>(&served));
      std::optional<ReadFailingOptionsStore> readGate;
      if (gated) gate = &readGate.emplace(served);
      CVelmora::g_pIOptionsMgr = gated ? static_cast<IOptionsMgr*>(gate) : static_cast<IOptionsMgr*>(served);
      ASSERT_EQ(1, CVelmora::initModuleFromServer(CVelmora::g_pIConnectionManager)) << takeError();
      {
        ServedBackupAssetStoreMgr managers;
        body(store, managers);
      }
      CVelmoraSession::releaseLocalVelmoraSession();
      CVelmora::exitModuleFromServer();
      CVelmora::g_pIOptionsMgr = nullptr;
      gate = nullptr;
      served = nullptr;
      store->ExternalRelease();
      setOptionsConfigurationFolder(nullptr);
    });
  }
  static CInterfacePtr<CBackupJobSet> storedJob() {
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CBackupJobSet> set;
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    EXPECT_EQ(kcomSuccess, CVelmora::g_pIOptionsMgr->loadOptionsPack(CXString(kJobPath), &pack)) << takeError();
    EXPECT_EQ(1, CBackupJobSet::createBackupJobSet(session, 0, 1, pack, &set)) << takeError();
    return set;
  }
  // A Long (or, `flag`, a Bool) of the stored job's part `part` ('Conf',
  // 'Stat'); -1 without.
  static int storedItem(COptionsMgr* store, const char* part, u32 key, bool flag = false) {
    CInterfacePtr<IPack> pack;
    int value = -1;
    if (!store->loadOptionsPackLocal(nullptr, CXString((std::string(kJobPath) + "/" + part).c_str()), &pack) ||
        comFailed(flag ? pack->getBool(key, &value) : pack->getLong(key, &value))) {
      uerResetError();
    }
    return value;
  }

  bool gated = false;
  ReadFailingOptionsStore* gate = nullptr;
};

TEST_F(ScheduledBackupTest, TheConfigurationArchiveHoldsTheOptionsAndTheTopLevelFilesAndReplacesTheLastOne) {
  withStore(jobSetPack(0, false, pathOf("backups")), [&](COptionsMgr*, ServedBackupAssetStoreMgr& served) {
    writeFile("conf/databases.xml", "<Databases/>");
    writeFile("conf/plugins/Module.conf", "-");
    CBackupJob job;
    job.initialize(storedJob());
    CXString report;
    ASSERT_EQ(1, job.execute(&report)) << report.getUTF8String();
    std::vector<std::string> entries = zipEntries(pathOf("backups/conf.zip"));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::string>{"Options/Server/BackupJobs.xml", "databases.xml"}), entries);

    // A packer that fails leaves the last archive as it was, and nothing
    // beside it.
    const auto written = fs::last_write_time(pathOf("backups/conf.zip"));
    served.manager.packer.fails = true;
    EXPECT_EQ(0, job.execute(&report));
    EXPECT_EQ(written, fs::last_write_time(pathOf("backups/conf.zip")));
    unsigned files = 0;
    for (const auto& entry : fs::directory_iterator(pathOf("backups"))) files += entry.is_regular_file();
    EXPECT_EQ(1u, files);
  });
}

TEST_F(ScheduledBackupTest, AJobToRunNowRunsInTheNextCycleWithItsFlagClearedFirst) {
  withStore(jobSetPack(3, true, pathOf("backups")), [&](COptionsMgr* store, ServedBackupAssetStoreMgr&) {
    CBackupThread thread;
    ASSERT_EQ(1, thread.initialize());
    ASSERT_TRUE(thread.start());
    for (int polls = 0; polls < 500 && storedItem(store, "Stat", "Stat"_4cc) != 2; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(2, storedItem(store, "Stat", "Stat"_4cc)) << "succeeded";
    EXPECT_EQ(0, storedItem(store, "Conf", "nwst"_4cc, true)) << "cleared";
    // No active job is left: the thread waits until the stop wakes it.
    const auto before = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_TRUE(thread.join(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  });
}

TEST_F(ScheduledBackupTest, ANextStartTimeIsStoredOnlyWhenItChanged) {
  withStore(jobSetPack(3, false, pathOf("backups")), [&](COptionsMgr* store, ServedBackupAssetStoreMgr&) {
    // 2024-03-11 12:00:00 UTC.
    const unsigned now = 1710158400;
    unsigned next = 0;
    CBackupJob first;
    first.initialize(storedJob());
    const u32 before = store->changeCounter();
    ASSERT_EQ(1, first.calculateNextRunTime(now, &next)) << takeError();
    EXPECT_GT(next, now);
    EXPECT_EQ(before + 1, store->changeCounter());
    CBackupJob second;
    second.initialize(storedJob());
    unsigned again = 0;
    ASSERT_EQ(1, second.calculateNextRunTime(now, &again)) << takeError();
    EXPECT_EQ(next, again);
    EXPECT_EQ(before + 1, store->changeCounter()) << "not saved again";
  });
}

TEST_F(ScheduledBackupTest, JobsDueTogetherRunInOneCycleInTheOrderOfTheirNames) {
  fs::create_directories(pathOf("backups/first"));
  fs::create_directories(pathOf("backups/second"));
  withStore(
      {jobSetPack(0, true, pathOf("backups/second"), "Weekly"), jobSetPack(0, true, pathOf("backups/first"), "Daily")},
      [&](COptionsMgr*, ServedBackupAssetStoreMgr& served) {
        CBackupThread thread;
        ASSERT_EQ(1, thread.initialize());
        ASSERT_TRUE(thread.start());
        for (int polls = 0; polls < 500 && !fs::exists(pathOf("backups/second/conf.zip")); ++polls)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        thread.stop();
        EXPECT_TRUE(thread.join(5000));
        ASSERT_EQ(4u, served.manager.packer.archives.size()) << "options and top-level files of each";
        EXPECT_EQ(0u, served.manager.packer.archives[0].find(pathOf("backups/first/")));
        EXPECT_EQ(0u, served.manager.packer.archives[2].find(pathOf("backups/second/")));
      });
}

TEST_F(ScheduledBackupTest, AFailedRunIsRecordedWithItsReportAsTheErrorMessage) {
  withStore(jobSetPack(0, true, pathOf("backups")), [&](COptionsMgr* store, ServedBackupAssetStoreMgr& served) {
    served.manager.hasPacker = false;
    CBackupThread thread;
    ASSERT_EQ(1, thread.initialize());
    ASSERT_TRUE(thread.start());
    for (int polls = 0; polls < 500 && storedItem(store, "Stat", "Stat"_4cc) != 3; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(3, storedItem(store, "Stat", "Stat"_4cc)) << "failed";
    CInterfacePtr<IPack> statistics;
    CXString message;
    ASSERT_EQ(1,
              store->loadOptionsPackLocal(nullptr, CXString((std::string(kJobPath) + "/Stat").c_str()), &statistics));
    EXPECT_EQ(kcomSuccess, statistics->getString("EMsg"_4cc, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(std::string::npos, message.getUTF8String().find('\n')) << "one subject, one line";
    thread.stop();
    EXPECT_TRUE(thread.join(5000));
  });
}

TEST_F(ScheduledBackupTest, ASavedConfigurationWakesTheThreadAndSavedStatisticsDoNot) {
  withStore(jobSetPack(3, false, pathOf("backups")), [&](COptionsMgr* store, ServedBackupAssetStoreMgr&) {
    const std::string statistics = std::string(kJobPath) + "/Stat";
    const auto nextStart = [&] {
      CInterfacePtr<IPack> pack;
      unsigned long long value = 0;
      if (!store->loadOptionsPackLocal(nullptr, CXString(statistics.c_str()), &pack) ||
          comFailed(pack->getUInt64("Strt"_4cc, &value))) {
        uerResetError();
        return ~0ull;
      }
      return value;
    };
    CBackupThread thread;
    ASSERT_EQ(1, thread.initialize());
    ASSERT_TRUE(thread.start());
    // The job is not active, but its next start time is kept current.
    for (int polls = 0; polls < 500 && nextStart() == ~0ull; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(~0ull, nextStart());

    // Both changes go through the session, as clients make them. A change
    // of the statistics leaves the thread waiting: the start time stays.
    CInterfacePtr<CBackupJobSet> set = storedJob();
    CInterfacePtr<CBackupJobStatistics> stale;
    ASSERT_EQ(1, set->getStatistics(&stale));
    ASSERT_EQ(1, stale->setNextStartTimeUTC(0));
    ASSERT_EQ(1, stale->save()) << takeError();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0u, nextStart());

    // A configuration saved with the run-now flag wakes it, and the job runs.
    CInterfacePtr<CBackupJobConfiguration> configuration;
    ASSERT_EQ(1, set->getConfiguration(&configuration));
    ASSERT_EQ(1, configuration->setExecuteNow(1));
    ASSERT_EQ(1, configuration->save()) << takeError();
    for (int polls = 0; polls < 500 && storedItem(store, "Stat", "Stat"_4cc) != 2; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(2, storedItem(store, "Stat", "Stat"_4cc));
    thread.stop();
    EXPECT_TRUE(thread.join(5000));
  });
}

TEST_F(ScheduledBackupTest, AScheduleThatCannotBeWorkedOutIsTriedAgainAfterASecond) {
  gated = true;
  withStore(jobSetPack(3, true, pathOf("backups")), [&](COptionsMgr* store, ServedBackupAssetStoreMgr&) {
    gate->failReads = true;
    CBackupThread::setClock(recordingClock);
    CBackupThread thread;
    ASSERT_EQ(1, thread.initialize());
    ASSERT_TRUE(thread.start());
    for (int polls = 0; polls < 500 && cycles().size() < 2; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gate->failReads = false;
    const std::vector<std::chrono::steady_clock::time_point> failed = cycles();
    EXPECT_EQ(-1, storedItem(store, "Stat", "Stat"_4cc)) << "nothing ran while the job could not be read";
    // The store reads again: the next cycle runs the job.
    for (int polls = 0; polls < 500 && storedItem(store, "Stat", "Stat"_4cc) != 2; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(2, storedItem(store, "Stat", "Stat"_4cc));
    thread.stop();
    EXPECT_TRUE(thread.join(5000));
    CBackupThread::setClock(nullptr);
    ASSERT_GE(failed.size(), 2u);
    const auto retry = std::chrono::duration_cast<std::chrono::milliseconds>(failed[1] - failed[0]);
    EXPECT_GE(retry.count(), 990);
    EXPECT_LT(retry.count(), 3000);
  });
}

}  // namespace
