// Share path mapping: Macintosh and UNC forms to POSIX paths and back,
// through volume entries, Samba shares and mounted volumes; and the Samba
// shares themselves.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "ofiFiles.h"

namespace {

std::string utf8(const CXString& text) { return text.getCharBuf(); }

// Every helper folds success and result into one string, so a single EXPECT_EQ checks both, and
// "-" stands for a return value of 0. A failed mapping may leave an error pending. Tests that care
// about its number read it with takeError right after the call.
class ShareMapping : public FileSharingTest {
 protected:
  // The POSIX path of a Macintosh path, "-" when the mapping fails; the text
  // output must name the same path.
  std::string toUnix(CFileSharingInfo& info, const char* server, const char* volume, const char* path) {
    char unixPath[kofiPathBufferSize] = {};
    CXString text;
    if (!info.mapToUnixPath(CXString(server), CXString(volume), CXString(path), unixPath, &text)) return "-";
    // The buffer and the text are compared byte for byte, so this helper suits only mappings whose
    // path has the same bytes as its UTF-8 text. Cases with a Latin-1 path or a decomposed file
    // name call mapToUnixPath directly.
    EXPECT_EQ(std::string(unixPath), utf8(text));
    return unixPath;
  }
  std::string toUnix(CFileSharingInfo& info, const std::string& unc) {
    char unixPath[kofiPathBufferSize] = {};
    CXString text;
    if (!info.mapToUnixPath(CXString(unc.c_str()), unixPath, &text)) return "-";
    EXPECT_EQ(std::string(unixPath), utf8(text));
    return unixPath;
  }
  // "zone|server|volume|path", "-" when the mapping fails.
  static std::string toMacintosh(CFileSharingInfo& info, const std::string& unixPath) {
    // The four parts are joined with "|", so an empty zone shows as a leading bar:
    // "|testhost|Pictures|a" has no zone.
    CXString zone, server, volume, path;
    if (!info.mapFromUnixPath(unixPath.c_str(), &zone, &server, &volume, &path)) return "-";
    return utf8(zone) + "|" + utf8(server) + "|" + utf8(volume) + "|" + utf8(path);
  }
  static std::string toUNC(CFileSharingInfo& info, const std::string& unixPath) {
    CXString unc;
    return info.mapFromUnixPath(unixPath.c_str(), &unc) ? utf8(unc) : "-";
  }
  // Builds a line in the layout of Linux's mountinfo: id, parent, device, root, mount point,
  // options, then after " - " the type, source and super options. mountLine(1, "/", "ext4",
  // "/dev/sda1") gives "1 1 0:1 / / rw - ext4 /dev/sda1 rw". The point goes in as it stands, so it
  // must hold no spaces.
  static std::string mountLine(int id, const std::string& point, const std::string& type, const std::string& source) {
    return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point + " rw - " + type + " " + source + " rw\n";
  }
};

// A "/" is legal in a Macintosh name but not in a POSIX one, so each entry's escaping has to
// replace it. "Trip/Day 1" becomes "Trip^2fDay 1" under the HELIOS volume and "Trip:Day 1" under
// the one from "FileSharing.info", while the ":" between names turns into "/" in both.
TEST_F(ShareMapping, MacintoshEntriesWithTheirEscapings) {
  installHelios("");
  folder.writeFile("helios/conf/afpvolumes", "/data/pictures:Pictures\n");                                // escaping 2
  folder.writeFile("FileSharing.info", "[Macintosh]\nVolume Name = Colon\nVolume Path = /data/colon\n");  // 1
  CFileSharingInfo info;

  // An empty server name matches this machine's volumes, and the volume name is found whatever its
  // case. The next line shows the same for the server name.
  EXPECT_EQ("/data/pictures/2024/Trip^2fDay 1/a.jpg", toUnix(info, "", "pictures", "2024:Trip/Day 1:a.jpg"));
  EXPECT_EQ("/data/pictures/2024/Trip^2fDay 1/a.jpg", toUnix(info, "TESTHOST", "Pictures", "2024:Trip/Day 1:a.jpg"));
  EXPECT_EQ("/data/colon/2024/Trip:Day 1/a.jpg", toUnix(info, "", "colon", "2024:Trip/Day 1:a.jpg"));
  EXPECT_EQ("-", toUnix(info, "otherhost", "Pictures", "a.jpg"));
  EXPECT_EQ("-", toUnix(info, "", "Nowhere", "a.jpg"));

  EXPECT_EQ("|testhost|Pictures|2024:Trip/Day 1:a.jpg", toMacintosh(info, "/data/pictures/2024/Trip^2fDay 1/a.jpg"));
  // "^41" would be the hex form of "A", but it comes back unchanged, whereas "^2f" is decoded to
  // "/".
  EXPECT_EQ("|testhost|Pictures|^41", toMacintosh(info, "/data/pictures/^41"));
  EXPECT_EQ("|testhost|Colon|2024:Trip/Day 1:a.jpg", toMacintosh(info, "/data/colon/2024/Trip:Day 1/a.jpg"));

  CXString name;
  // The return value tells whether a volume entry covers the path. With 0 the name is still filled
  // in, as the last component without any decoding.
  EXPECT_EQ(1, info.getUnicodeName("/data/pictures/2024/Trip^2fDay 1", &name));
  EXPECT_EQ("Trip/Day 1", utf8(name));
  EXPECT_EQ(0, info.getUnicodeName("/elsewhere/Trip^2fDay 1", &name));
  EXPECT_EQ("Trip^2fDay 1", utf8(name));
}

// Server and share are matched without regard to case, and the way back uses the spelling of the
// entry: "srv" goes in, "SRV" comes out.
TEST_F(ShareMapping, UNCThroughAWindowsEntry) {
  folder.writeFile("FileSharing.info",
                   "[Windows]\nServer Name = SRV\nVolume Name = Share\nVolume Path = /data/share/\n"
                   "Encoding = IsoLatin1\nVolume Name = Caf\xE9\nVolume Path = /data/caf\xE9\n");
  CFileSharingInfo info;
  EXPECT_EQ("/data/share/dir/f.txt", toUnix(info, "\\\\srv\\share\\dir\\f.txt"));
  // The backslash after the share name is required. With it the result is the volume path itself,
  // without it the mapping fails, as it does when the path starts with a single backslash.
  EXPECT_EQ("/data/share/", toUnix(info, "\\\\srv\\share\\"));
  EXPECT_EQ("-", toUnix(info, "\\\\srv\\share"));
  EXPECT_EQ("-", toUnix(info, "\\srv\\share\\f"));
  EXPECT_EQ("\\\\SRV\\Share\\dir\\f.txt", toUNC(info, "/data/share/dir/f.txt"));
  // The volume's root matches even without the trailing slash that its entry's path has, and comes
  // out as the share followed by a backslash.
  EXPECT_EQ("\\\\SRV\\Share\\", toUNC(info, "/data/share"));

  // The path goes out in the entry's encoding; the text stays UTF-8.
  char unixPath[kofiPathBufferSize];
  CXString text;
  // Each "\xC3\xA9" of the request is one e-acute in UTF-8 and becomes the single byte "\xE9" in
  // the path, in the volume's part as well as in the client's. Buffer and text therefore differ,
  // which rules out the toUnix helper.
  ASSERT_EQ(1, info.mapToUnixPath(CXString("\\\\srv\\caf\xC3\xA9\\\xC3\xA9t\xC3\xA9"), unixPath, &text));
  EXPECT_STREQ("/data/caf\xE9/\xE9t\xE9", unixPath);
  EXPECT_EQ("/data/caf\xC3\xA9/\xC3\xA9t\xC3\xA9", utf8(text));
  EXPECT_EQ("\\\\SRV\\Caf\xC3\xA9\\\xC3\xA9t\xC3\xA9", toUNC(info, "/data/caf\xE9/\xE9t\xE9"));
}

TEST_F(ShareMapping, ClientPathsCannotLeaveTheirVolume) {
  installHelios("");
  folder.writeFile("helios/conf/afpvolumes", "/data/pictures:Pictures\n");
  folder.writeFile("helios/conf/exports.pcs", "disk Share /data/share\n");
  CFileSharingInfo info;
  // Components are judged by themselves, not by where the path ends up: "a:.." would still lie
  // inside the volume and is refused like the paths that climb out of it.
  for (const char* path : {"..:..:etc:passwd", "a:..:..:b", ".:a", "a:.."}) {
    EXPECT_EQ("-", toUnix(info, "", "Pictures", path)) << path;
    EXPECT_EQ(2001u, takeError()) << path;
  }
  // The ".." is also refused in the place of the share name, and when it is set off by forward
  // slashes, as in the last path.
  for (const char* unc : {"\\\\testhost\\Share\\..\\..\\etc\\passwd", "\\\\testhost\\..\\etc",
                          "\\\\testhost\\Share\\.\\a", "\\\\testhost\\Share\\a\\..", "\\\\testhost\\Share/../x"}) {
    EXPECT_EQ("-", toUnix(info, unc)) << unc;
    EXPECT_EQ(2001u, takeError()) << unc;
  }
  // Dots inside names are no components.
  EXPECT_EQ("/data/share/..a/b..", toUnix(info, "\\\\testhost\\Share\\..a\\b.."));
}

// "shareX" begins with the text of "share", so a plain prefix comparison would claim it. A match
// has to end at a component boundary, in every source that can name a path.
TEST_F(ShareMapping, ASharedFolderDoesNotClaimItsNamesakes) {
  const std::string share = folder.makeFolder("share");
  folder.makeFolder("shareX");
  // The same folder is offered as a Windows entry, a Macintosh entry and a Samba share, and the
  // root is the only mount. If any one of these lookups took "shareX" for "share", one of the "-"
  // results below would change.
  folder.writeFile("FileSharing.info", "[Windows]\nServer Name = SRV\nVolume Name = W\nVolume Path = " + share +
                                           "\n[Macintosh]\nVolume Name = M\nVolume Path = " + share + "\n");
  folder.writeFile("smb.conf", "[S]\npath = " + share + "\n");
  folder.writeFile("mountinfo", mountLine(1, "/", "ext4", "/dev/sda1"));
  CFileSharingInfo info;
  const std::string other = folder.path("shareX/f.txt");
  EXPECT_EQ("-", toUNC(info, other));
  EXPECT_EQ("-", toMacintosh(info, other));
  CXString name;
  EXPECT_EQ(0, info.getUnicodeName(other.c_str(), &name));
  // The volume entry goes before the Samba share of the same folder: the result names "W" on
  // "SRV", not "S" on the host.
  EXPECT_EQ("\\\\SRV\\W\\f.txt", toUNC(info, share + "/f.txt"));
}

TEST_F(ShareMapping, SambaSharesFromTheConfigurationAndUsershares) {
  const std::string photos = folder.makeFolder("photos");
  const std::string music = folder.makeFolder("music");
  const std::string homes = folder.makeFolder("homes");
  const std::string usershares = folder.makeFolder("usershares");
  // Sections that must not become shares are mixed in: [global] with a path of its own, [homes],
  // [printers], and one whose folder does not exist. "PATH" in capitals checks that keys ignore
  // case.
  folder.writeFile("smb.conf",
                   "[global]\n   usershare path = " + usershares + "\n   path = " + homes +
                       "\n[homes]\n   path = " + homes + "\n[Photos]\n   comment = pictures\n   PATH = " + photos +
                       "\n[Missing]\n   path = " + folder.path("nope") + "\n[printers]\n   path = " + homes + "\n");
  // A usershare takes its name from its file and its folder from the "path=" line. The three files
  // after it each miss a condition: a name without a leading dot, a path line, and a folder that
  // exists.
  folder.writeFile("usershares/music", "#VERSION 2\npath=" + music + "\ncomment=\nusershare_acl=S-1-1-0:F,\n");
  folder.writeFile("usershares/.hidden", "path=" + music + "\n");
  folder.writeFile("usershares/broken", "comment=no path\n");
  folder.writeFile("usershares/gone", "path=" + folder.path("gone") + "\n");
  // The host goes by "TestHost.example" in the paths below, its name without the last part. It is
  // set before the object is created.
  hostName = "TestHost.example.org";
  CFileSharingInfo info;

  EXPECT_EQ(photos + "/a/b.jpg", toUnix(info, "\\\\testhost.example\\Photos\\a\\b.jpg"));
  EXPECT_EQ(music + "/x", toUnix(info, "\\\\TESTHOST.EXAMPLE\\music\\x"));
  // "photos" fails although [Photos] exists: Samba share names are compared with their case,
  // unlike server names and the names of volume entries.
  for (const char* share : {"photos", "Missing", "homes", "printers", "global", ".hidden", "broken", "gone"}) {
    EXPECT_EQ("-", toUnix(info, std::string("\\\\testhost.example\\") + share + "\\x")) << share;
  }
  EXPECT_EQ("-", toUnix(info, "\\\\otherhost\\Photos\\a"));
  EXPECT_EQ("\\\\TestHost.example\\Photos\\a\\b.jpg", toUNC(info, photos + "/a/b.jpg"));
  EXPECT_EQ("\\\\TestHost.example\\Photos\\", toUNC(info, photos));

  // A new usershare appears with the folder's new time.
  const std::string more = folder.makeFolder("more");
  folder.writeFile("usershares/more", "path=" + more + "\n");
  // The time is set by hand because files written in quick succession can carry equal timestamps,
  // and a change of this time is what makes the new share visible.
  setTime(usershares, 4000);
  EXPECT_EQ(more + "/y", toUnix(info, "\\\\testhost.example\\more\\y"));
  // A changed configuration rebuilds the shares.
  folder.writeFile("smb.conf", "[Photos]\npath = " + photos + "\n");
  setTime(folder.path("smb.conf"), 4000);
  // The new configuration has no "usershare path", so "more" is gone although its file is still in
  // the folder.
  EXPECT_EQ("-", toUnix(info, "\\\\testhost.example\\more\\y"));
  EXPECT_EQ(photos + "/z", toUnix(info, "\\\\testhost.example\\Photos\\z"));
}

TEST_F(ShareMapping, WithoutASambaConfigurationTheSharesStay) {
  const std::string photos = folder.makeFolder("photos");
  folder.writeFile("smb.conf", "[Photos]\npath = " + photos + "\n");
  CFileSharingInfo info;
  EXPECT_EQ(photos + "/a", toUnix(info, "\\\\testhost\\Photos\\a"));
  std::remove(folder.path("smb.conf").c_str());
  // With the configuration gone the read reports 0 and leaves the earlier list in place, so the
  // mapping below still succeeds.
  EXPECT_EQ(0, info.readLocalSmbShares_locked());
  EXPECT_EQ(photos + "/a", toUnix(info, "\\\\testhost\\Photos\\a"));
}

TEST_F(ShareMapping, MountedVolumesServeWhatNoEntryKnows) {
  // These folders and files really exist because a mapping through a mounted volume succeeds only
  // for an existing path. A volume entry, in contrast, maps names such as "/data/pictures/..."
  // without any such folder.
  for (const char* sub : {"mnt", "mnt/proj", "mnt/proj/dir", "mnt/exp", "mnt/exp/a", "vol", "vol/Data", "vol/Data/x"}) {
    folder.makeFolder(sub);
  }
  folder.writeFile("mnt/proj/dir/f.txt", "");
  folder.writeFile("vol/Data/x/y", "");
  // The name is "été" with each accented letter as "e" ("\x65" is the same letter) followed by the
  // combining acute accent, U+0301.
  folder.writeFile("vol/Data/x/e\xCC\x81t\x65\xCC\x81", "");
  // Everything here lies below "/" too, so the deeper mount has to win over the root. The sources
  // cover a local device, a CIFS share with a folder below it, and the "server:/path" form of NFS.
  folder.writeFile("mountinfo", mountLine(1, "/", "ext4", "/dev/sda1") +
                                    mountLine(2, folder.path("vol/Data"), "ext4", "/dev/sdb1") +
                                    mountLine(3, folder.path("mnt/proj"), "cifs", "//fileserver/Projects/2024") +
                                    mountLine(4, folder.path("mnt/exp"), "nfs", "nfssrv:/export"));
  CFileSharingInfo info;
  const std::string proj = folder.path("mnt/proj");

  // UNC: the mount point stands for the share path of its description.
  EXPECT_EQ(proj + "/dir/f.txt", toUnix(info, "\\\\FileServer\\projects\\2024\\dir\\f.txt"));
  // The share path alone gives the mount point, with no backslash needed at its end, unlike a
  // volume entry.
  EXPECT_EQ(proj, toUnix(info, "\\\\fileserver\\Projects\\2024"));
  EXPECT_EQ("-", toUnix(info, "\\\\fileserver\\Projects\\2024\\missing.txt"));
  // "20245" starts with "2024" but is a different component, so the mount does not match.
  EXPECT_EQ("-", toUnix(info, "\\\\fileserver\\Projects\\20245\\dir\\f.txt"));
  EXPECT_EQ("-", toUnix(info, "\\\\otherserver\\Projects\\2024\\dir\\f.txt"));
  EXPECT_EQ("\\\\fileserver\\Projects\\2024\\dir\\f.txt", toUNC(info, proj + "/dir/f.txt"));
  // The server comes from the mount's source, but the Macintosh volume is the last component of
  // the mount point, "proj". The UNC form above uses the source's "Projects\2024" instead.
  EXPECT_EQ("|fileserver|proj|dir:f.txt", toMacintosh(info, proj + "/dir/f.txt"));
  EXPECT_EQ("|nfssrv|exp|a", toMacintosh(info, folder.path("mnt/exp/a")));
  EXPECT_EQ("\\\\nfssrv\\export\\a", toUNC(info, folder.path("mnt/exp/a")));

  // A local volume is named by the machine and its mount point's name.
  const std::string data = folder.path("vol/Data");
  EXPECT_EQ("|testhost|Data|x:y", toMacintosh(info, data + "/x/y"));
  EXPECT_EQ("\\\\testhost\\Data\\x\\y", toUNC(info, data + "/x/y"));
  EXPECT_EQ(data + "/x/y", toUnix(info, "testhost", "data", "x:y"));
  // One leading ":" in the path is dropped, and an empty server again means this machine.
  EXPECT_EQ(data + "/x/y", toUnix(info, "", "Data", ":x:y"));
  EXPECT_EQ("-", toUnix(info, "testhost", "Data", "x:missing"));
  EXPECT_EQ("-", toUnix(info, "testhost", "Data", "x:..:..:y"));
  EXPECT_EQ(2001u, takeError());

  // A name found only in its decomposed form is handed out decomposed, the
  // text stays composed.
  char unixPath[kofiPathBufferSize];
  CXString text;
  // The request holds the composed letters, "\xC3\xA9", while the folder holds only the decomposed
  // name. The returned path must use the bytes on disk, or opening it would fail on a file system
  // that compares names by bytes.
  ASSERT_EQ(
      1, info.mapToUnixPath(CXString("testhost"), CXString("Data"), CXString("x:\xC3\xA9t\xC3\xA9"), unixPath, &text));
  EXPECT_EQ(data + "/x/e\xCC\x81t\x65\xCC\x81", unixPath);
  EXPECT_EQ(data + "/x/\xC3\xA9t\xC3\xA9", utf8(text));

  // The root file system has no name.
  EXPECT_EQ("-", toMacintosh(info, folder.path("elsewhere")));
  EXPECT_EQ("-", toUNC(info, folder.path("elsewhere")));
}

TEST_F(ShareMapping, ResultsThatDoNotFitFail) {
  folder.writeFile("FileSharing.info", "[Windows]\nServer Name = SRV\nVolume Name = Share\nVolume Path = /" +
                                           std::string(1000, 'd') + "\n");
  CFileSharingInfo info;
  // 1 + 1000 + 1 + 20 = 1022 bytes still fit the path buffer. Ten more make 1032, which must fail
  // with an error instead of handing out a shortened path. The counts depend on kofiPathBufferSize
  // and have to follow it.
  EXPECT_EQ(std::string("/") + std::string(1000, 'd') + "/" + std::string(20, 'f'),
            toUnix(info, "\\\\srv\\share\\" + std::string(20, 'f')));
  EXPECT_EQ("-", toUnix(info, "\\\\srv\\share\\" + std::string(30, 'f')));
  EXPECT_EQ(2001u, takeError());
}

}  // namespace
