// A fixture for the file-sharing tests: every fixed place of the platform
// record points into a private folder, the host name and the interface
// addresses are the test's own, and a fake HELIOS preference tool answers
// from a fixture preferences file.

#ifndef ORVANLIB_TESTS_FILE_SHARING_TEST_SUPPORT_H
#define ORVANLIB_TESTS_FILE_SHARING_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "CFileSharingInfo.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "platform/osFileSharingPlatform.h"
#include "upkPack.h"

// Answers "-k key" from the tab-separated lines of the "-p" file (all values
// with "-l", else the first), writes them to the "-f" file and logs the key
// in calls.log of the installation folder; what its standard streams and
// all its descriptors name goes to streams.log and descriptors.log.
constexpr const char* kFakePrefValue = R"SH(#!/bin/sh
here=$(dirname "$0")/..
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    -l) list=1; shift ;;
    -k) key=$2; shift 2 ;;
    -p) prefs=$2; shift 2 ;;
    -f) out=$2; shift 2 ;;
    *) shift ;;
  esac
done
printf '%s\n' "$key" >> "$here/calls.log"
echo "$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)" > "$here/streams.log"
ls -l /proc/$$/fd/ > "$here/descriptors.log" 2>&1
K="$key" L="$list" awk -F '\t' '$1 == ENVIRON["K"] { print $2; if (ENVIRON["L"] == 0) exit }' "$prefs" > "$out"
)SH";

class FileSharingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    saved_ = osFileSharingPlatform();
    tFileSharingPlatform& platform = osFileSharingPlatform();
    platform.heliosInstallPathFile = folder.path("HELIOSInstallPath");
    platform.heliosFolders = {folder.path("helios")};
    platform.fileSharingInfoPath = folder.path("FileSharing.info");
    platform.sambaConfigPath = folder.path("smb.conf");
    platform.mountTablePath = folder.path("mountinfo");
    platform.tempFolder = folder.makeFolder("tmp");
    platform.hostName = [this] { return hostName; };
    platform.localAddresses = [this] { return addresses; };
    uerResetError();
  }
  void TearDown() override { osFileSharingPlatform() = saved_; }

  // A HELIOS installation in "helios" with the fake tool and the given
  // preferences ("key\tvalue" lines).
  void installHelios(const std::string& preferences) {
    for (const char* sub : {"helios", "helios/bin", "helios/conf", "helios/var", "helios/var/conf"}) {
      folder.makeFolder(sub);
    }
    folder.writeFile("helios/bin/prefvalue", kFakePrefValue, 0755);
    folder.writeFile("helios/var/conf/Preferences", preferences);
  }
  // The keys the fake tool was asked for, in order.
  std::vector<std::string> toolCalls() const {
    std::vector<std::string> calls;
    const std::string log = TestFolder::read(folder.path("helios/calls.log"));
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      calls.push_back(log.substr(start, end - start));
    }
    return calls;
  }
  // Gives the file the modification time `seconds`.
  static void setTime(const std::string& path, time_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(0, utimes(path.c_str(), times));
  }

  // The entries as "kind|zone|server|volume|path|encoding|escaping|type",
  // kind M or W.
  static std::vector<std::string> entries(CFileSharingInfo& info) {
    std::vector<std::string> rows;
    unsigned char** pack = nullptr;
    EXPECT_EQ(1, info.getFileShareInfoAsPack(&pack));
    if (!pack) return rows;
    u32 count = 0;
    upkCountItems(pack, &count);
    for (u32 i = 0; i < count; ++i) {
      unsigned char** record = nullptr;
      upkListGetIndPack(pack, i, &record);
      unsigned char mac = 0;
      int32 encoding = 0, escaping = 0, type = 0;
      upkRecGetBool(record, kfsiKeyMacintosh, &mac);
      upkRecGetLong(record, kfsiKeyEncoding, &encoding);
      upkRecGetLong(record, kfsiKeyEscaping, &escaping);
      upkRecGetLong(record, kfsiKeyType, &type);
      std::string row = mac ? "M" : "W";
      for (u32 key : {kfsiKeyZone, kfsiKeyServer, kfsiKeyVolume, kfsiKeyPath}) {
        CXString text;
        upkRecGetCXString(record, key, &text);
        row += std::string("|") + text.getCharBuf();
      }
      rows.push_back(row + "|" + std::to_string(encoding) + "|" + std::to_string(escaping) + "|" +
                     std::to_string(type));
      upkDispose(record);
    }
    upkDispose(pack);
    return rows;
  }

  TestFolder folder;
  std::string hostName = "testhost";
  std::vector<std::string> addresses;

 private:
  tFileSharingPlatform saved_;
};

#endif  // ORVANLIB_TESTS_FILE_SHARING_TEST_SUPPORT_H
