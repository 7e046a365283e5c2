// Backup job sets: the configuration's defaults and days, the statistics'
// next start time in milliseconds, status and message, and both parts
// stored at their option paths only when changed.

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "CBackupJobConfiguration.h"
#include "CBackupJobSet.h"
#include "CBackupJobSets.h"
#include "CBackupJobStatistics.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "uiuDateTime.h"

namespace {

// A null argument leaves its key out altogether, so a test can tell a missing part from an empty
// one: jobPack("Nightly") holds 'SNam' alone, while jobPack("Nightly", newRec()) also holds an
// empty 'Conf'.
CInterfacePtr<IPack> jobPack(const char* name, IPack* configuration = nullptr, IPack* statistics = nullptr) {
  CInterfacePtr<IPack> pack = newRec();
  if (name) pack->putString("SNam"_4cc, CXString(name));
  if (configuration) pack->putPack("Conf"_4cc, configuration);
  if (statistics) pack->putPack("Stat"_4cc, statistics);
  return pack;
}

// A serverSet of 1 makes the parts save below /SSET, and 0 makes them save below the user's own
// path. EXPECT is used because ASSERT can only return from a void function, so after a failure
// here the caller still goes on with whatever the set pointer holds.
CInterfacePtr<CBackupJobSet> jobSet(IPack* pack, int serverSet = 1) {
  CInterfacePtr<CBackupJobSet> set;
  EXPECT_EQ(1, CBackupJobSet::createBackupJobSet(nullptr, 0, serverSet, pack, &set));
  return set;
}

// Callers often pass a temporary set, which is released at the end of their statement. The
// configuration returned has to stay usable after the caller's own reference to the set is gone.
CInterfacePtr<CBackupJobConfiguration> configurationOf(CBackupJobSet* set) {
  CInterfacePtr<CBackupJobConfiguration> configuration;
  EXPECT_EQ(1, set->getConfiguration(&configuration));
  return configuration;
}

CInterfacePtr<CBackupJobStatistics> statisticsOf(CBackupJobSet* set) {
  CInterfacePtr<CBackupJobStatistics> statistics;
  EXPECT_EQ(1, set->getStatistics(&statistics));
  return statistics;
}

// Every reader of a configuration, in one text.
std::string describe(CBackupJobConfiguration* configuration) {
  // The variables start at values that appear in neither expected text, such as 9 and "stale", so
  // a reader that leaves its output untouched shows up in the result. The "stale" catalog also
  // shows up if getCatalogList adds to the set instead of replacing its content.
  CBackupJobConfiguration::tSubject subject = CBackupJobConfiguration::tSubject(9);
  unsigned char days = 0;
  unsigned start = 9;
  unsigned weeks = 9;
  int active = 9;
  int now = 9;
  CXString destination("stale");
  int append = 9;
  CStdSet<CXString> catalogs;
  catalogs.add(CXString("stale"));
  configuration->getSubject(&subject);
  configuration->getDaysOfWeek(&days);
  configuration->getStartTimeOfDay(&start);
  configuration->getWeeksRecurring(&weeks);
  configuration->isActive(&active);
  configuration->needsToExecuteNow(&now);
  configuration->getDestinationFolder(&destination);
  configuration->getAppendBackupTimeToFilename(&append);
  configuration->getCatalogList(&catalogs);
  std::string text = "subject " + std::to_string(int(subject)) + " days " + std::to_string(days) + " start " +
                     std::to_string(start) + " weeks " + std::to_string(weeks) + " active " + std::to_string(active) +
                     " now " + std::to_string(now) + " destination '" + utf8Of(destination) + "' append " +
                     std::to_string(append) + " catalogs";
  // The space goes before each name, so an empty list ends the text at "catalogs" with no trailing
  // space, as the expected defaults do.
  for (const std::string& name : utf8Set(catalogs)) text += " " + name;
  return text;
}

TEST(BackupJobConfiguration, MissingKeysGiveTheDefaultsAndStoredOnesAreRead) {
  // 127 has the seven low bits set, one for each day, so a job without 'Days' runs on all days of
  // the week.
  const std::string defaults = "subject 1 days 127 start 0 weeks 1 active 0 now 0 destination '' append 1 catalogs";
  EXPECT_EQ(defaults, describe(configurationOf(jobSet(jobPack("Nightly", newRec())))));
  EXPECT_EQ(defaults, describe(configurationOf(jobSet(jobPack("Nightly"))))) << "no 'Conf'";

  // Each value stored here differs from its default, so a reader that ignored its key would give
  // the default and fail the comparison.
  CInterfacePtr<IPack> stored = newRec();
  stored->putLong("BckM"_4cc, 2);
  stored->putLong("Days"_4cc, 65);
  stored->putLong("Strt"_4cc, 3600000);
  stored->putLong("nWek"_4cc, 2);
  stored->putBool("isAc"_4cc, 1);
  stored->putBool("nwst"_4cc, 1);
  stored->putString("Dest"_4cc, CXString("/backups"));
  stored->putBool("ABTF"_4cc, 0);
  CInterfacePtr<IPack> catalogs = newList();
  catalogs->appendString(CXString("Pictures"));
  catalogs->appendString(CXString("Sounds"));
  stored->putPack("Cats"_4cc, catalogs);
  EXPECT_EQ("subject 2 days 65 start 3600000 weeks 2 active 1 now 1 destination '/backups' append 0 catalogs "
            "Pictures Sounds",
            describe(configurationOf(jobSet(jobPack("Nightly", stored)))));

  // The days are the low byte; 65 is Sunday and Saturday.
  for (const auto& [stored, expected] : std::vector<std::pair<int, int>>{{0x1FF, 255}, {65, 0x41}, {0x100, 0}}) {
    // 0x1FF loses its ninth bit and reads as 255. 0x100 has an empty low byte and reads as 0, not
    // as 127: the default stands in for a missing key, not for a stored value without days.
    CInterfacePtr<IPack> days = newRec();
    days->putLong("Days"_4cc, stored);
    unsigned char read = 0;
    ASSERT_EQ(1, configurationOf(jobSet(jobPack("Nightly", days)))->getDaysOfWeek(&read));
    EXPECT_EQ(expected, int(read)) << stored;
  }
  // The set itself can be created without a name, since jobSet expects success. Only the request
  // for its configuration answers 0, and it does so without leaving an error behind.
  CInterfacePtr<CBackupJobConfiguration> none;
  EXPECT_EQ(0, jobSet(jobPack(nullptr))->getConfiguration(&none)) << "a set without a name";
  EXPECT_EQ(0u, takeError());
}

TEST(BackupJobConfiguration, AChangeIsStoredAtTheConfigurationPathOnlyWhenSaved) {
  inChildProcess([] {
    // The store is declared first and so destroyed last, after the sets and configurations that
    // save into it have been released.
    SetStore store(true, true, {}, {});
    CInterfacePtr<IPack> set = jobPack("Nightly");
    CInterfacePtr<CBackupJobConfiguration> configuration = configurationOf(jobSet(set));
    // Saving with nothing changed counts as success, so callers need not check for changes first.
    ASSERT_EQ(1, configuration->save());
    EXPECT_TRUE(store.storeCalls().empty()) << "nothing changed, nothing stored";
    ASSERT_EQ(1, configuration->setExecuteNow(1));
    EXPECT_TRUE(store.storeCalls().empty()) << "not before save";
    ASSERT_EQ(1, configuration->save());
    // The first save clears the change, so this second one adds no call and the list below has a
    // single entry.
    ASSERT_EQ(1, configuration->save());
    EXPECT_EQ((std::vector<std::string>{"save /SSET/BacJ/[SNam]:[Nightly]/Conf"}), store.storeCalls());
    int now = 0;
    // The pointer is asserted first because the next statement goes through it.
    ASSERT_TRUE(store.library.localOptions.savedPack);
    store.library.localOptions.savedPack->getBool("nwst"_4cc, &now);
    EXPECT_EQ(1, now);
    // The flag starts at 1, the failing value, so the check passes only if hasKey really writes 0.
    int has = 1;
    set->hasKey("Conf"_4cc, &has);
    EXPECT_EQ(0, has) << "the new configuration is not put into the set";

    // A server flag of 0 moves the save to the user's path. The slash in the name has to be
    // escaped there, or it would read as a separator between path steps. Setting 0, which a
    // missing 'nwst' already reads as, still counts as a change and is stored.
    CInterfacePtr<CBackupJobConfiguration> users = configurationOf(jobSet(jobPack("Mine/Weekly"), 0));
    ASSERT_EQ(1, users->setExecuteNow(0));
    ASSERT_EQ(1, users->save());
    EXPECT_EQ("save " + utf8Of(store.userPath) + "/BacJ/[SNam]:[Mine\\/Weekly]/Conf", store.storeCalls().back());
  });
}

TEST(BackupJobStatistics, TheNextStartTimeIsStoredInMillisecondsAndReadInSeconds) {
  // A change-tracking set, as a session's cache holds it, whose 'Stat' is
  // the statistics' own pack.
  CInterfacePtr<IPack> set;
  ASSERT_EQ(1, CRefPack::createFromPack(jobPack("Nightly", nullptr, newRec()), &set));
  CInterfacePtr<CBackupJobStatistics> statistics = statisticsOf(jobSet(set));
  unsigned seconds = 9;
  ASSERT_EQ(1, statistics->getNextStartTimeUTC(&seconds));
  EXPECT_EQ(0u, seconds);
  // This value is above the signed 32-bit limit of 2147483647 but fits an unsigned. In
  // milliseconds it is 4000000000000, which no longer fits 32 bits, so the test fails if any step
  // of the conversion is done in a signed or 32-bit type.
  const unsigned next = 4000000000u;
  ASSERT_EQ(1, statistics->setNextStartTimeUTC(next));
  CInterfacePtr<IPack> stored;
  // The new time is already in the set's 'Stat' although save was never called: the setter writes
  // straight into the pack.
  ASSERT_EQ(kcomSuccess, set->getPack("Stat"_4cc, &stored));
  unsigned type = 0;
  unsigned size = 0;
  unsigned long long milliseconds = 0;
  ASSERT_EQ(kcomSuccess, stored->getItemInfo("Strt"_4cc, &type, &size));
  ASSERT_EQ(kcomSuccess, stored->getUInt64("Strt"_4cc, &milliseconds));
  // Both type codes are turned into text so that a mismatch prints as readable keys instead of
  // numbers.
  EXPECT_EQ(utf8Of(CUtils::keyToString("Lo64"_4cc)), utf8Of(CUtils::keyToString(type)));
  EXPECT_EQ(next * 1000ULL, milliseconds);
  ASSERT_EQ(1, statistics->getNextStartTimeUTC(&seconds));
  EXPECT_EQ(next, seconds);

  struct tCase {
    const char* name;
    unsigned type;
    unsigned long long stored;
    unsigned expected;
  };
  // Reading divides by 1000 and drops the rest, so 1999 gives 1. A time stored as a 32-bit item is
  // not converted: 5000 gives 0, not 5.
  for (const tCase& c : std::vector<tCase>{{"whole seconds", "Lo64"_4cc, 4000000000000ULL, 4000000000u},
                                           {"leftover milliseconds", "Lo64"_4cc, 1999, 1},
                                           {"a 32-bit item", "Long"_4cc, 5000, 0}}) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> pack = newRec();
    if (c.type == "Lo64"_4cc) {
      pack->putUInt64("Strt"_4cc, c.stored);
    } else {
      pack->putLong("Strt"_4cc, int(c.stored));
    }
    // The last case starts with seconds at 1, left by the case before it, so the getter has to
    // write the 0 itself.
    ASSERT_EQ(1, statisticsOf(jobSet(jobPack("Nightly", nullptr, pack)))->getNextStartTimeUTC(&seconds));
    EXPECT_EQ(c.expected, seconds);
  }
}

TEST(BackupJobStatistics, StatusMessageAndStartDayRoundTripAndAreSavedAtTheStatisticsPath) {
  inChildProcess([] {
    SetStore store(true, true, {}, {});
    CInterfacePtr<CBackupJobStatistics> statistics = statisticsOf(jobSet(jobPack("Nightly")));
    // The status and message start at values other than the expected defaults, so each getter must
    // overwrite them even though the set has no 'Stat'.
    CBackupJobStatistics::tBackupStatus status = CBackupJobStatistics::kFailed;
    CXString message("stale");
    unsigned day = 0;
    ASSERT_EQ(1, statistics->getStatus(&status));
    EXPECT_EQ(CBackupJobStatistics::kNeverRun, status);
    ASSERT_EQ(1, statistics->getErrorMessage(&message));
    EXPECT_EQ("", utf8Of(message));
    const time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    unsigned today = 0;
    // The tm structure counts years from 1900 and months from 0, hence the two corrections before
    // the date is packed.
    uiuMakeDateOnly(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday), &today);
    ASSERT_EQ(1, statistics->getStartDay(&day));
    EXPECT_EQ(today, day) << "today's local date";

    ASSERT_EQ(1, statistics->setStatus(CBackupJobStatistics::kFailed));
    ASSERT_EQ(1, statistics->setErrorMessage(CXString("disk full")));
    ASSERT_EQ(1, statistics->setNextStartTimeUTC(1700000000u));
    unsigned startDay = 0;
    // A past leap day cannot be mistaken for today's date, which is what an unset start day gives.
    uiuMakeDateOnly(2024, 2, 29, &startDay);
    ASSERT_EQ(1, statistics->setStartDay(startDay));
    ASSERT_EQ(1, statistics->getStatus(&status));
    EXPECT_EQ(CBackupJobStatistics::kFailed, status);
    ASSERT_EQ(1, statistics->getErrorMessage(&message));
    EXPECT_EQ("disk full", utf8Of(message));
    ASSERT_EQ(1, statistics->getStartDay(&day));
    EXPECT_EQ(startDay, day);
    unsigned seconds = 0;
    ASSERT_EQ(1, statistics->getNextStartTimeUTC(&seconds));
    EXPECT_EQ(1700000000u, seconds) << "the start day does not take the next start time's place";

    // Four setters have run and nothing has reached the store yet. The first save then writes them
    // together as one 'Stat' pack, and the second finds nothing left to write.
    EXPECT_TRUE(store.storeCalls().empty());
    ASSERT_EQ(1, statistics->save());
    ASSERT_EQ(1, statistics->save());
    EXPECT_EQ((std::vector<std::string>{"save /SSET/BacJ/[SNam]:[Nightly]/Stat"}), store.storeCalls());
  });
}

TEST(BackupJobSets, TheListHandsOutSetsWithTheirServerFlag) {
  inChildProcess([] {
    // The first list belongs to the user and the second to the server, as the two save paths
    // expected below show. The job list merges both, so a set must remember where it came from to
    // be saved back there.
    SetStore store(true, true, {{"BacJ"_4cc, listOf({jobPack("Mine")})}}, {{"BacJ"_4cc, listOf({jobPack("Shared")})}});
    CInterfacePtr<CBackupJobSets> list;
    ASSERT_EQ(1, CBackupJobSets::createBackupJobSets(nullptr, 0, &list));
    CInterfacePtr<CBackupJobSet> set;
    EXPECT_EQ(0, list->getSet(CXString(""), &set)) << "an empty name names no backup job";
    for (const char* name : {"Mine", "Shared"}) {
      ASSERT_EQ(1, list->getSet(CXString(name), &set)) << name;
      CInterfacePtr<CBackupJobConfiguration> configuration = configurationOf(set);
      // The results are not checked here, because a failed change or save would leave its path out
      // of the store calls compared after the loop.
      configuration->setExecuteNow(1);
      configuration->save();
    }
    EXPECT_EQ((std::vector<std::string>{"save " + utf8Of(store.userPath) + "/BacJ/[SNam]:[Mine]/Conf",
                                        "save /SSET/BacJ/[SNam]:[Shared]/Conf"}),
              store.storeCalls());
    EXPECT_EQ(0u, takeError());
  });
}

}  // namespace
