// The volumes of a HELIOS installation: finding it, its preference tool, its
// EtherShare and PCShare files, and the local address copies.

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "configuration/fsiHelios.h"
#include "configuration/fsiMachine.h"
#include "ofiFiles.h"
#include "osuSystem.h"

namespace {

using Helios = FileSharingTest;
using Rows = std::vector<std::string>;

TEST_F(Helios, TheInstallPathFileNamesTheFolderTriedFirst) {
  osFileSharingPlatform().heliosFolders = {folder.path("fixed1"), folder.path("fixed2")};
  for (const char* sub : {"fixed1", "fixed2", "fixed2/conf", "opt", "opt/conf"}) folder.makeFolder(sub);
  folder.writeFile("fixed2/conf/afpvolumes", "");
  char path[kofiPathBufferSize];

  // The fixed folders in order; the last path tried when none has it.
  ASSERT_EQ(1, findHeliosFile("conf/afpvolumes", path, sizeof path));
  EXPECT_EQ(folder.path("fixed2/conf/afpvolumes"), path);
  EXPECT_EQ(0, findHeliosFile("conf/exports.pcs", path, sizeof path));
  EXPECT_EQ(folder.path("fixed2/conf/exports.pcs"), path);

  // The first word of the install-path file comes first.
  folder.writeFile("opt/conf/afpvolumes", "");
  folder.writeFile("HELIOSInstallPath", folder.path("opt") + "\tignored words\n");
  ASSERT_EQ(1, findHeliosFile("conf/afpvolumes", path, sizeof path));
  EXPECT_EQ(folder.path("opt/conf/afpvolumes"), path);

  // A path is cut to the buffer.
  char small[8];
  EXPECT_EQ(0, findHeliosFile("conf/none", small, sizeof small));
  EXPECT_EQ(folder.path("fixed2/conf/none").substr(0, 7), small);
}

TEST_F(Helios, ThePreferenceToolRunsWithoutStandardStreams) {
  installHelios("Global/Programs/name\tsrv one\nGlobal/Programs/name\tsecond\n");
  const std::string preferences = folder.path("helios/var/conf/Preferences");
  CXString value;
  ASSERT_EQ(1, getHeliosKeyValue(preferences.c_str(), "Global/Programs/name", &value));
  EXPECT_STREQ("srv one", value.getCharBuf());
  EXPECT_EQ("/dev/null /dev/null /dev/null\n", TestFolder::read(folder.path("helios/streams.log")));

  EXPECT_EQ(0, getHeliosKeyValue(preferences.c_str(), "Missing", &value));
  EXPECT_TRUE(value.isEmpty());
  // The temporary output files are gone.
  EXPECT_EQ(0, std::distance(std::filesystem::directory_iterator(folder.path("tmp")), {}));
}

// A catalog open in this process, and the lock that goes with its
// descriptor, never reach the tool.
TEST_F(Helios, ThePreferenceToolHoldsNoneOfTheProcesssFiles) {
  installHelios("Global/Programs/name\tsrv\n");
  const std::string catalog = folder.writeFile("Photos.vlc", "catalog");
  int fd = -1;
  ASSERT_EQ(1, ofiOpenFile(CXString(catalog.c_str()), kofiReadWrite, &fd));
  CXString value;
  const std::string preferences = folder.path("helios/var/conf/Preferences");
  EXPECT_EQ(1, getHeliosKeyValue(preferences.c_str(), "Global/Programs/name", &value));
  ofiClose(fd);
  const std::string held = TestFolder::read(folder.path("helios/descriptors.log"));
  EXPECT_NE(std::string::npos, held.find("/dev/null")) << held;  // the listing was made
  EXPECT_EQ(std::string::npos, held.find(catalog)) << held;
}

TEST_F(Helios, APrefValueAlongPATHOrInTheWorkingFolderIsNeverRun) {
  // No installation folder has the tool, but its preferences exist.
  folder.makeFolder("helios");
  folder.makeFolder("helios/var");
  folder.makeFolder("helios/var/conf");
  folder.writeFile("helios/var/conf/Preferences", "Volumes\t/data\n");
  folder.makeFolder("planted");
  folder.makeFolder("planted/bin");
  const std::string marker = folder.path("ran");
  folder.writeFile("planted/bin/prefvalue", "#!/bin/sh\ntouch " + marker + "\n", 0755);
  folder.writeFile("planted/prefvalue", "#!/bin/sh\ntouch " + marker + "\n", 0755);

  char previous[PATH_MAX];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  const std::string planted = folder.path("planted");
  const char* oldPath = getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (planted + ":" + planted + "/bin:" + savedPath).c_str(), 1);
  setenv("PWD", planted.c_str(), 1);
  ASSERT_EQ(0, chdir(planted.c_str()));

  CFileSharingInfo info;
  EXPECT_EQ(Rows{}, entries(info));
  char path[kofiPathBufferSize];
  EXPECT_EQ(0, findHeliosFile("bin/prefvalue", path, sizeof path));

  EXPECT_EQ(0, chdir(previous));
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Helios, PreferenceVolumesFollowThePublishRules) {
  folder.makeFolder("helios");
  folder.makeFolder("helios/rel");
  folder.makeFolder("helios/rel/vol");
  installHelios(
      "Volumes\t/data/Pictures\nVolumes\t~hidden\nVolumes\t/data/Docs\nVolumes\trel/vol\nVolumes\t/data/Tilde\n"
      "Volumes\t\nVolumes\t/data/AfterTheEnd\n"
      "Programs/pcshare/hostname\tsmbhost\nGlobal/Programs/name\tafphost\n"
      // Both sides: no SMB entry (publishing refused), so the AFP volume
      // is offered to Windows as well.
      "Volumes/\\/data\\/Pictures/SMBPublish\tfalse\nVolumes/\\/data\\/Pictures/SMBName\tPicturesSMB\n"
      "Volumes/\\/data\\/Pictures/AFPName\tPictures\n"
      // SMB only.
      "Volumes/\\/data\\/Docs/SMBPublish\ttrue\nVolumes/\\/data\\/Docs/SMBName\tDocs\n"
      "Volumes/\\/data\\/Docs/AFPPublish\tFALSE\nVolumes/\\/data\\/Docs/AFPName\tDocsAFP\n"
      // A relative key lies in the installation folder.
      "Volumes/rel\\/vol/SMBName\tRel\nVolumes/rel\\/vol/AFPName\tRelAFP\n"
      // Names beginning with "~" make no entries.
      "Volumes/\\/data\\/Tilde/SMBName\t~x\nVolumes/\\/data\\/Tilde/AFPName\t~y\n"
      "Volumes/\\/data\\/AfterTheEnd/AFPName\tAfter\n");
  const std::string rel = folder.path("helios/rel/vol/");
  CFileSharingInfo info;
  EXPECT_EQ((Rows{"M|*|afphost|Pictures|/data/Pictures/|20100|2|1", "W|*|afphost|Pictures|/data/Pictures/|20100|0|1",
                  "W||smbhost|Docs|/data/Docs/|20100|0|2", "W||smbhost|Rel|" + rel + "|20100|0|2",
                  "M|*|afphost|RelAFP|" + rel + "|20100|2|1"}),
            entries(info));
  const Rows calls = toolCalls();
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Volumes/\\/data\\/Pictures/AFPName"));
}

TEST_F(Helios, ServerNamesFallBackToTheMachineName) {
  installHelios(
      "Volumes\t/v\nGlobal/Programs/zone\tZone A\nVolumes/\\/v/SMBName\tS\nVolumes/\\/v/AFPName\tA\n"
      "Programs/pcshare/hostname\t\n");
  hostName = "box.example.org";
  CFileSharingInfo info;
  EXPECT_EQ((Rows{"W||box.example.org|S|/v/|20100|0|2", "M|Zone A|box.example.org|A|/v/|20100|2|1"}), entries(info));
}

TEST_F(Helios, EtherShareAndPCShareFiles) {
  installHelios("");
  setenv("HOME", folder.path("home").c_str(), 1);
  const std::string user = osuGetUserName().getCharBuf();
  folder.writeFile("helios/conf/afpvolumes",
                   "# volumes\n"
                   "~/Public:Public\n"
                   " /data/es : ES Vol : opts=a,b\n"
                   "~:~\n"
                   "~%U:Home2\n"
                   "~other/x:Other\n"
                   ":NoPath\n"
                   "/data/noname:\n");
  folder.writeFile("helios/conf/exports.pcs",
                   "disk \"My Share\" \"/data/my share\" rw=users\n"
                   "printer lp /var/spool/lp\n"
                   "DISK\t'Tabbed'\t\t/data/tab\n"
                   "disk ~ ~/\n");
  const std::string home = folder.path("home");
  CFileSharingInfo info;
  EXPECT_EQ((Rows{"M||testhost|Public|" + home + "/Public/|20100|2|1", "M||testhost|ES Vol|/data/es/|20100|2|1",
                  "M||testhost|" + user + "|" + home + "/|20100|2|1", "M||testhost|Home2|" + home + "/|20100|2|1",
                  "W||testhost|My Share|/data/my share/|20100|0|2", "W||testhost|Tabbed|/data/tab/|20100|0|2",
                  "W||testhost|" + user + "|" + home + "/|20100|0|2"}),
            entries(info));
}

TEST_F(Helios, WithoutPCShareTheEtherShareVolumesServeWindowsToo) {
  installHelios("");
  folder.writeFile("helios/conf/afpvolumes", "/data/a:A\n");
  addresses = {"10.0.0.7"};
  CFileSharingInfo info;
  EXPECT_EQ((Rows{"M||testhost|A|/data/a/|20100|2|1", "M||10.0.0.7|A|/data/a/|20100|2|1",
                  "W||testhost|A|/data/a/|20100|2|1", "W||10.0.0.7|A|/data/a/|20100|2|1"}),
            entries(info));
}

TEST_F(Helios, EveryHeliosEntryGetsOneCopyPerAddress) {
  installHelios("");
  folder.writeFile("helios/conf/exports.pcs", "disk S /s\n");
  folder.writeFile("FileSharing.info", "[Windows]\nVolume Name = F\nVolume Path = /f\n");
  addresses = {"192.168.1.5", "10.1.2.3"};
  CFileSharingInfo info;
  EXPECT_EQ((Rows{"W||testhost|S|/s/|20100|0|2", "W||192.168.1.5|S|/s/|20100|0|2", "W||10.1.2.3|S|/s/|20100|0|2",
                  "W||testhost|F|/f/|20200|0|0"}),
            entries(info));

  // Without a server name only the copies are made.
  hostName = "";
  folder.writeFile("helios/conf/exports.pcs", "disk T /t\n");
  setTime(folder.path("helios/conf/exports.pcs"), 5000);
  EXPECT_EQ((Rows{"W||192.168.1.5|T|/t/|20100|0|2", "W||10.1.2.3|T|/t/|20100|0|2"}), entries(info));
}

TEST(HeliosMachine, TheSystemsAddressesLeaveOutLoopback) {
  for (const std::string& address : osSystemLocalAddresses()) {
    EXPECT_NE("127.0.0.1", address);
    unsigned a, b, c, d;
    char rest;
    EXPECT_EQ(4, sscanf(address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest)) << address;
  }
}

TEST_F(Helios, TheHostNameAloneIsCutBeforeItsLastDot) {
  hostName = "a.b.c";
  CXString name;
  ASSERT_EQ(1, getComputerName(1, &name));
  EXPECT_STREQ("a.b", name.getCharBuf());
  ASSERT_EQ(1, getComputerName(0, &name));
  EXPECT_STREQ("a.b.c", name.getCharBuf());
  hostName = "";
  EXPECT_EQ(0, getComputerName(0, &name));
  EXPECT_TRUE(name.isEmpty());
}

}  // namespace
