// The backup job (BackupJob.h) in a server process whose root publishes
// real catalog files: the backup names, the replacement of an earlier
// backup, the site scripts around each catalog, the report and the
// system-log events, and the subjects that back nothing up.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CBackupJobSet.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "options/BackupJob.h"
#include "options/RoleTestSupport.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Checks the backup path rule by itself, then runs whole jobs inside a server process. Each job
// test passes a body to withCatalogs, which writes two catalogs, their configuration and two
// recording scripts, starts the root, drops the events of the start, runs the body and shuts the
// root down again. The body builds a job set from packs with jobSet, hands it to a CBackupJob and
// executes it. The outcome is read from the return value, the report, the logged events and the
// files on disk, among them scripts.log, to which the scripts append.
TEST(BackupPathTest, TheExtensionIsTheFileNamesPartFromItsLastDot) {
  const struct {
    const char* folder;
    const char* fileName;
    const char* expected;
  } cases[] = {
      {"/Backups", "Photos.vkf", "/Backups/Photos.bak.vkf"},
      {"/Backups", "a.b.c", "/Backups/a.b.bak.c"},
      {"/Backups", "noext", "/Backups/noext.bak"},
      {"/Back.ups", "noext", "/Back.ups/noext.bak"},
  };
  // For a.b.c the last dot stands before c, so .bak goes between a.b and .c; without a dot it ends
  // the name. In the last row the dot is in the folder: a search over the joined path would give
  // /Back.bak.ups/noext.
  for (const auto& one : cases)
    EXPECT_EQ(one.expected, backupPathOf(CXString(one.folder), CXString(one.fileName), false).getUTF8String());
  // The stamp comes from the clock, so its shape is matched and not its value, as in
  // Photos_2024-03-11_02-00-00.bak.vkf.
  const std::string stamped = backupPathOf(CXString("/Backups"), CXString("Photos.vkf"), true).getUTF8String();
  EXPECT_TRUE(
      std::regex_match(stamped, std::regex("/Backups/Photos_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.bak\\.vkf")))
      << stamped;
}

// A catalog name that a shell would take apart.
const char kOddName[] = "Odd \"name\" $HOME; *";

class BackupJobTest : public ServerProcessTest {
 protected:
  // Runs `body` with a started root publishing Photos.vkf and a catalog of
  // an odd name, and recording site scripts on the search path.
  void withCatalogs(const std::function<void()>& body) {
    makeCatalogFile("catalogs/Photos.vkf", "Photos");
    makeCatalogFile("catalogs/Odd.vkf", kOddName);
    // The tests index report lines and events by this order: Photos at 0, the odd name at 1.
    writeFile("conf/databases.xml", databasesXML({{"", "catalogs/Photos.vkf"}, {"", "catalogs/Odd.vkf"}}));
    for (const char* script : {"PreBackup.sh", "PostBackup.sh"}) {
      // Each call appends one line such as PreBackup.sh|Photos|<backup path>. The arguments are
      // quoted and printed through %s, so a name with quotes, a dollar sign or a star is logged
      // just as the script received it.
      writeFile(std::string("scripts/") + script, std::string("#!/bin/sh\nprintf '%s|%s|%s\\n' ") + script +
                                                      " \"$1\" \"$2\" >> \"" + pathOf("scripts.log") + "\"\n");
      // Without the execute bit the scripts would be found on the path but could not be started.
      fs::permissions(pathOf(std::string("scripts/") + script), fs::perms::owner_all);
    }
    fs::create_directories(pathOf("backups"));
    inServerProcess([&] {
      // The script folder goes in front, so its two scripts win over others of the same name, and
      // the rest of the search path stays usable.
      setenv("PATH", (pathOf("scripts") + ":" + std::getenv("PATH")).c_str(), 1);
      // Set before the root is created and reset after its release, so the root spends its whole
      // life on the test's own registry.
      regUsePath(pathOf("registry").c_str());
      root = new CDBManagerServer;
      // A failing ASSERT returns from this lambda, so the body never runs against a root that did
      // not start.
      ASSERT_EQ(1, root->initialize()) << takeError();
      ASSERT_EQ(1, root->startup()) << takeError();
      // Drops what the start logged; the tests count events exactly and must see those of the job
      // alone.
      takeEvents();
      body();
      root->shutdown(tShutdownMode(2), 0);
      int done = 0;
      // The shutdown may still be going on when the call returns, so it is polled until done is
      // set: at most 500 rounds of 10 ms, about five seconds.
      for (int polls = 0; polls < 500 && !done; ++polls)
        if (!root->shutdownComplete(&done) || !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      root->ExternalRelease();
      regUsePath(nullptr);
    });
  }
  // A job of `subject` into "backups", its names (for subject 2) in 'Cats'.
  static CInterfacePtr<CBackupJobSet> jobSet(int subject, const std::string& destination,
                                             const std::vector<std::string>& names = {}) {
    // Each pack is filled before it goes into its parent, so the result does not depend on whether
    // putPack copies. The nesting is set, then Conf, then the list Cats.
    CInterfacePtr<IPack> set = recordPack();
    CInterfacePtr<IPack> configuration = recordPack();
    set->putString("SNam"_4cc, CXString("Nightly"));
    configuration->putLong("BckM"_4cc, subject);
    configuration->putString("Dest"_4cc, CXString(destination.c_str()));
    configuration->putBool("ABTF"_4cc, 0);
    CInterfacePtr<IPack> list = listPack();
    for (const std::string& name : names) list->appendString(CXString(name.c_str()));
    configuration->putPack("Cats"_4cc, list);
    set->putPack("Conf"_4cc, configuration);
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CBackupJobSet> made;
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a failure the
    // caller gets whatever made holds.
    EXPECT_EQ(1, CBackupJobSet::createBackupJobSet(session, 0, 1, set, &made)) << takeError();
    return made;
  }
  // The last line counts with or without its line end: "a\nb" and "a\nb\n" both give two lines.
  // Empty text gives none, and an empty line in between is kept.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      all.push_back(text.substr(start, end - start));
    if (start < text.size()) all.push_back(text.substr(start));
    return all;
  }

  // For use inside the body given to withCatalogs. The root is released after the body, but the
  // pointer is not reset.
  CDBManagerServer* root = nullptr;
};

TEST_F(BackupJobTest, EveryCatalogIsBackedUpBetweenItsScriptsAndAnEarlierBackupIsReplaced) {
  withCatalogs([&] {
    CBackupJob job;
    // Subject 1 takes every published catalog, so no names are passed.
    job.initialize(jobSet(1, pathOf("backups")));
    CXString report;
    ASSERT_EQ(1, job.execute(&report)) << report.getUTF8String();
    EXPECT_TRUE(fs::is_regular_file(pathOf("backups/Photos.bak.vkf")));
    EXPECT_TRUE(fs::is_regular_file(pathOf("backups/Odd.bak.vkf")));
    const std::vector<std::string> reported = lines(report.getUTF8String());
    ASSERT_EQ(2u, reported.size()) << report.getUTF8String();
    // The module's texts are not installed in the test's server: only the
    // parts of the lines and events that are not resources are compared.
    EXPECT_NE(std::string::npos, reported[0].find(": Photos: "));
    EXPECT_NE(std::string::npos, reported[1].find(std::string(": ") + kOddName + ": "));
    const std::vector<tLoggedEvent> events = takeEvents();
    ASSERT_EQ(2u, events.size());
    // Success is logged with class 0; the failing catalog in the next test gets 2.
    EXPECT_EQ(0u, events[0].notificationClass);
    EXPECT_TRUE(events[0].text.starts_with("Backup of ")) << events[0].text;
    EXPECT_TRUE(events[0].text.ends_with(" \"Photos\" successfully completed")) << events[0].text;
    EXPECT_TRUE(events[1].text.ends_with(std::string(" \"") + kOddName + "\" successfully completed"))
        << events[1].text;
    const std::string photos = pathOf("backups/Photos.bak.vkf");
    const std::string odd = pathOf("backups/Odd.bak.vkf");
    // One comparison proves the order and the arguments: both scripts run for Photos before the
    // first runs for the odd name, the second argument is the full backup path, and the shell
    // characters arrive unchanged.
    EXPECT_EQ("PreBackup.sh|Photos|" + photos + "\nPostBackup.sh|Photos|" + photos + "\nPreBackup.sh|" + kOddName +
                  "|" + odd + "\nPostBackup.sh|" + kOddName + "|" + odd + "\n",
              fileText("scripts.log"));

    // The next run replaces the backup and leaves nothing beside it.
    fs::resize_file(photos, 1);
    ASSERT_EQ(1, job.execute(&report)) << report.getUTF8String();
    // The backup was cut to one byte above, so a larger size shows that the second run wrote it
    // anew.
    EXPECT_GT(fs::file_size(photos), 1u);
    unsigned files = 0;
    for (const auto& entry : fs::directory_iterator(pathOf("backups"))) files += entry.is_regular_file();
    EXPECT_EQ(2u, files);
  });
}

TEST_F(BackupJobTest, AFailingCatalogKeepsItsEarlierBackupAndTheNextIsStillBackedUp) {
  withCatalogs([&] {
    // An earlier "backup" that cannot be removed once the new one is
    // complete: a folder that is not empty.
    writeFile("backups/Photos.bak.vkf/kept", "earlier");
    CBackupJob job;
    job.initialize(jobSet(1, pathOf("backups")));
    CXString report;
    // One failing catalog makes the whole job return 0, although the loop goes on to the next one.
    EXPECT_EQ(0, job.execute(&report));
    EXPECT_EQ("earlier", fileText("backups/Photos.bak.vkf/kept")) << "the earlier backup is back";
    EXPECT_TRUE(fs::is_regular_file(pathOf("backups/Odd.bak.vkf")));
    // Counts folders too, unlike the test above, because the earlier Photos backup is a folder
    // here. The two entries are that folder and Odd.bak.vkf.
    unsigned entries = 0;
    for (auto it = fs::directory_iterator(pathOf("backups")); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(2u, entries) << "nothing left aside";

    const std::vector<std::string> reported = lines(report.getUTF8String());
    ASSERT_EQ(2u, reported.size()) << report.getUTF8String();
    // The line of the failed catalog names the backup file concerned, so the report alone tells
    // which path was in the way.
    EXPECT_NE(std::string::npos, reported[0].find(pathOf("backups/Photos.bak.vkf"))) << reported[0];
    const std::vector<tLoggedEvent> events = takeEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(2u, events[0].notificationClass);
    EXPECT_TRUE(events[0].text.starts_with("Backup of ")) << events[0].text;
    EXPECT_NE(std::string::npos, events[0].text.find("\"Photos\" failed: ")) << events[0].text;
    EXPECT_EQ(0u, events[1].notificationClass);
  });
}

TEST_F(BackupJobTest, AJobThatSelectsNothingSucceedsWithoutAReportOrEvents) {
  withCatalogs([&] {
    // Subject 2 goes by the names given, and no catalog is called Nowhere. Subject 3 selects
    // nothing here either. Finding nothing to do counts as success, not as an error.
    for (int subject : {2, 3}) {
      CBackupJob job;
      job.initialize(jobSet(subject, pathOf("backups"), {"Nowhere"}));
      CXString report;
      EXPECT_EQ(1, job.execute(&report)) << subject;
      EXPECT_TRUE(report.isEmpty()) << subject;
    }
    // Asked once after both runs, so an event from either would show.
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(fs::is_empty(pathOf("backups")));
  });
}

TEST_F(BackupJobTest, AnEmptyDestinationIsTheFolderOfTheFirstCatalogFile) {
  withCatalogs([&] {
    CBackupJob job;
    job.initialize(jobSet(2, "", {"Photos"}));
    CXString report;
    ASSERT_EQ(1, job.execute(&report)) << report.getUTF8String();
    EXPECT_TRUE(fs::is_regular_file(pathOf("catalogs/Photos.bak.vkf")));
    // Both catalog files lie in the same folder, so the absent Odd.bak.vkf shows that subject 2
    // backs up just the catalogs listed.
    EXPECT_FALSE(fs::exists(pathOf("catalogs/Odd.bak.vkf")));
  });
}

}  // namespace
