// Mount descriptions (decoded from hand-built blocks and made from a fixture
// mount table) and the search of mounted volumes.

#include <byteswap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "configuration/fsiMountedVolumes.h"

namespace {

// A mount description built byte by byte, in host order or swapped.
class Description {
 public:
  Description(u32 media, u16 size, bool swapped = false) : bytes_(size, 0), swapped_(swapped) {
    put16(0, size);
    put32(2, media);
  }
  Description& put16(u32 offset, u16 value) {
    if (swapped_) value = bswap_16(value);
    memcpy(&bytes_[offset], &value, 2);
    return *this;
  }
  Description& put32(u32 offset, u32 value) {
    if (swapped_) value = bswap_32(value);
    memcpy(&bytes_[offset], &value, 4);
    return *this;
  }
  Description& put(u32 offset, const std::string& bytes) {
    memcpy(&bytes_[offset], bytes.data(), bytes.size());
    return *this;
  }

  // "server|path" as decoded, or "-" when no server was found.
  std::string decode(bool address = false, u32 size = 0) const {
    CXString server, path;
    if (!CFileSharingInfo::getInfoFromVolumeMountInfo(bytes_.data(), size ? size : u32(bytes_.size()), swapped_,
                                                      address, &server, &path)) {
      return "-";
    }
    return std::string(server.getCharBuf()) + "|" + path.getCharBuf();
  }

 private:
  std::vector<unsigned char> bytes_;
  bool swapped_;
};

Description url(u32 media, const std::string& text) {
  return Description(media, u16(12 + text.size() + 1)).put(12, text);
}

TEST(MountDescriptions, URLsGiveServerAndSharePath) {
  const struct {
    u32 media;
    const char* url;
    const char* decoded;
  } cases[] = {
      {kfsiMediaSMB, "cifs://user@server1:445/Projects/2024", "server1|Projects/2024"},
      {kfsiMediaSMB, "smb://server1/Public", "server1|Public"},
      {kfsiMediaNFS, "nfs://server2:2049/export", "server2|export"},
      {kfsiMediaSMB, "cifs://server3", "server3|"},
      {kfsiMediaSMB, "cifs://srv/share@home", "srv|share@home"},  // an "@" of the path names no user
      {kfsiMediaSMB, "user@server4/share", "server4|share"},
      {kfsiMediaSMB, "server5/share", "-"},               // neither scheme nor user
      {kfsiMediaSMB, "cifs://srv:/share", "srv:|share"},  // no digits: no port
  };
  for (const auto& c : cases) EXPECT_EQ(c.decoded, url(c.media, c.url).decode()) << c.url;
}

TEST(MountDescriptions, NamedAndAFPForms) {
  EXPECT_EQ("named|", Description(kfsiMediaNamed, 24).put16(8, 3).put(12, "named:548").decode());
  EXPECT_EQ("-", Description(kfsiMediaNamed, 24).put16(8, 2).put(12, "named").decode());
  EXPECT_EQ("-", Description(kfsiMediaNamed, 24).put16(8, 3).decode());  // empty name

  // The server name as a counted string, and as one inside another.
  EXPECT_EQ("srv01|", Description(kfsiMediaAFP, 40).put16(14, 32).put(32, "\x05srv01").decode());
  EXPECT_EQ("srv01|", Description(kfsiMediaAFP, 40).put16(14, 32).put(32, "\x06\x05srv01").decode());
  EXPECT_EQ("-", Description(kfsiMediaAFP, 42).put16(14, 36).put(36, "\x09srv01").decode());  // runs out

  // The alternate address list: the first IPv4 entry long enough.
  Description afp(kfsiMediaAFP, 64);
  afp.put16(6, 0x80).put16(24, 1).put16(28, 40).put(40, std::string("\x00\x03", 2));
  afp.put(42, std::string("\x05\x01\x01\x02\x03", 5));              // type 1, too short
  afp.put(47, std::string("\x03\x07\x00", 3));                      // another type
  afp.put(50, std::string("\x08\x02\x0a\x00\x00\x05\x02\x24", 8));  // type 2: 10.0.0.5, port 548
  EXPECT_EQ("10.0.0.5|", afp.decode(true));
  afp.put16(6, 0);
  EXPECT_EQ("-", afp.decode(true));
}

TEST(MountDescriptions, SwappedBlocksAndBlocksCutShort) {
  EXPECT_EQ("srv|share", Description(kfsiMediaSMB, 40, true).put(12, "cifs://srv/share").decode());
  EXPECT_EQ("-", Description(kfsiMediaSMB, 40, false).put(12, "cifs://srv/share").decode(false, 20));  // no NUL
  EXPECT_EQ("-", url(kfsiMediaSMB, "cifs://srv/share").put16(0, 20).decode());  // the length cuts the URL
  EXPECT_EQ("-", Description(kfsiMediaAFP, 20).put16(14, 19).put(19, "\x05").decode());
  EXPECT_EQ("-", Description(kfsiMediaAFP, 40).put16(6, 0x80).put16(24, 1).put16(28, 0xFFF0).decode(true));
  EXPECT_EQ("-", Description("hfs+"_4cc, 40).put(12, "cifs://srv/share").decode());
  const unsigned char tiny[3] = {3, 0, 0};
  CXString server;
  EXPECT_EQ(0, CFileSharingInfo::getInfoFromVolumeMountInfo(tiny, sizeof tiny, false, false, &server, nullptr));
}

// A mount table line of mountinfo form.
std::string mountLine(int id, const std::string& point, const std::string& type, const std::string& source) {
  return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point + " rw,relatime shared:1 - " + type + " " +
         source + " rw\n";
}

class MountedVolumes : public FileSharingTest {
 protected:
  void SetUp() override {
    FileSharingTest::SetUp();
    for (const char* sub : {"mnt", "mnt/proj", "mnt/exp", "vol", "vol/Data"}) folder.makeFolder(sub);
    folder.writeFile("mountinfo", mountLine(20, "/", "ext4", "/dev/sda1") +
                                      mountLine(21, folder.path("vol/Data"), "ext4", "/dev/sdb1") +
                                      mountLine(22, folder.path("mnt/proj"), "cifs", "//fileserver/Projects/2024") +
                                      mountLine(23, folder.path("mnt/exp"), "nfs4", "nfssrv:/export/home") +
                                      mountLine(24, folder.path("mnt/smb3"), "smb3", "//srv3/Share") +
                                      mountLine(25, "/proc", "proc", "proc"));
  }

  tMountEntry volumeAt(const std::string& mountPoint) {
    for (const tMountEntry& volume : fsiMountedVolumes()) {
      if (volume.mountPoint == mountPoint) return volume;
    }
    return tMountEntry();
  }
};

TEST_F(MountedVolumes, NetworkMountsGetSynthesisedDescriptions) {
  ASSERT_EQ(6u, fsiMountedVolumes().size());
  const struct {
    std::string mountPoint;
    const char* decoded;
  } cases[] = {
      {folder.path("mnt/proj"), "fileserver|Projects/2024"},
      {folder.path("mnt/exp"), "nfssrv|export/home"},
      {folder.path("mnt/smb3"), "srv3|Share"},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> block;
    ASSERT_EQ(1, getVolumeMountInfo(volumeAt(c.mountPoint), &block)) << c.mountPoint;
    CXString server, path;
    ASSERT_EQ(
        1, CFileSharingInfo::getInfoFromVolumeMountInfo(block.data(), u32(block.size()), false, false, &server, &path));
    EXPECT_EQ(c.decoded, std::string(server.getCharBuf()) + "|" + path.getCharBuf());
  }
  std::vector<unsigned char> block;
  EXPECT_EQ(0, getVolumeMountInfo(volumeAt(folder.path("vol/Data")), &block));
  EXPECT_EQ(0, getVolumeMountInfo(volumeAt("/proc"), &block));
  EXPECT_EQ("Data", fsiVolumeName(volumeAt(folder.path("vol/Data"))));
  EXPECT_EQ("", fsiVolumeName(volumeAt("/")));
}

TEST_F(MountedVolumes, FindingAVolumeByNameAndServer) {
  const struct {
    const char* server;
    const char* volume;
    std::string found;  // mount point, empty when none
  } cases[] = {
      {"", "PROJ", folder.path("mnt/proj")},
      {"FileServer", "proj", folder.path("mnt/proj")},
      {"nfssrv", "exp", folder.path("mnt/exp")},
      {"other", "proj", ""},
      {"testhost", "Data", folder.path("vol/Data")},  // a local volume: the machine's name, exactly
      {"TESTHOST", "Data", ""},
      {"", "none", ""},
  };
  for (const auto& c : cases) {
    tMountEntry found;
    EXPECT_EQ(!c.found.empty(), findVolumeByName(CXString(c.server), CXString(c.volume), &found) == 1) << c.volume;
    if (!c.found.empty()) {
      EXPECT_EQ(c.found, found.mountPoint);
    }
  }
  EXPECT_FALSE(fsiIsAFPVolumeMounted(CXString("proj")));
}

TEST_F(MountedVolumes, TheVolumeHoldingAPath) {
  tMountEntry found;
  ASSERT_EQ(1, fsiVolumeHolding((folder.path("mnt/proj") + "/dir/f.txt").c_str(), &found));
  EXPECT_EQ(folder.path("mnt/proj"), found.mountPoint);
  ASSERT_EQ(1, fsiVolumeHolding((folder.path("mnt/projX") + "/f.txt").c_str(), &found));
  EXPECT_EQ("/", found.mountPoint);
  osFileSharingPlatform().mountTablePath = folder.path("missing");
  EXPECT_EQ(0, fsiVolumeHolding("/x", &found));
  EXPECT_TRUE(fsiMountedVolumes().empty());
}

}  // namespace
