// The Macintosh information of POSIX files over files of a private folder
// with EtherShare information files (".rsrc") and AppleDouble companions
// (".AppleDouble") beside them, built from the layouts' byte tables.

#include "UnixFileMacInfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppleDoubleBuilder.h"
#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "EtherShareBuilder.h"
#include "IDataStream.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "uStringUtils.h"

namespace {

// Writes companion files beside a photo and compares what the Macintosh information functions then
// report: type, creator, flags, file ID, comment, resource fork and dates. The fixture wraps the
// calls so that their out parameters become values to compare, with an empty optional where flags,
// a comment or a fork are refused. One reader serves all calls of a test and keeps what opening a
// resource fork gave it, so the order of calls matters. The tests without the fixture check the
// building of companion paths and the byte swapping of the EtherShare header.
typedef CInterfacePtr<IDataStream> tStreamRef;
typedef std::pair<std::string, std::string> tTypeAndCreator;

const tTypeAndCreator kNoTypeAndCreator("", "");
// Far from the present, so a modification date equal to it can only come from the file's own times
// and not from the moment the test ran.
constexpr u32 kModified = 1234567;

// The file system's creation time of the file, where it reports one.
std::optional<u32> birthTime(const std::string& path) {
  struct statx status;
  // A successful call is not enough: the mask tells whether the file system really filled in the
  // creation time.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME)) {
    return std::nullopt;
  }
  return u32(status.stx_btime.tv_sec);
}

struct stat statusOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(0, stat(path.c_str(), &status));
  return status;
}

// Every test gets a new folder, file and reader, so neither companions nor an initialized reader
// carry over from one test to another.
class MacInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    file = folder.writeFile("photo.jpg", "jpeg data");
    // Sets access and modification time alike. The status-change time cannot be set this way,
    // which is why the tests compare it with what stat reports.
    const timespec times[2] = {{kModified, 0}, {kModified, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));
  }

  // The companion has the name of the main file, since the lookup changes only the folder.
  // Creating a folder that exists is no error, so a test may call this repeatedly.
  std::string writeCompanion(const char* companionFolder, const std::string& bytes) {
    std::filesystem::create_directories(folder.path(companionFolder));
    return folder.writeFile(std::string(companionFolder) + "/photo.jpg", bytes);
  }
  std::string writeEtherShare(const tTestEtherShareFile& info) {
    return writeCompanion(kEtherShareFolder, etherShareBytes(info));
  }
  std::string writeAppleDouble(const std::vector<tTestAppleEntry>& entries) {
    return writeCompanion(kAppleDoubleFolder, appleDoubleBytes(entries));
  }

  // Success is expected even when nothing is known about the file: missing information shows as
  // two empty texts, not as a failure.
  tTypeAndCreator typeAndCreator() {
    unsigned short *type = nullptr, *creator = nullptr;
    EXPECT_EQ(kcomSuccess, getMacFileInfo(file.c_str(), &reader, &type, &creator));
    // The texts are copied before the originals are disposed below.
    const tTypeAndCreator texts(textBytes(CXString(type)), textBytes(CXString(creator)));
    uStringDispose(type);
    uStringDispose(creator);
    return texts;
  }
  // An empty optional means the call failed, which keeps "no flags known" apart from flags that
  // are zero.
  std::optional<u16> flags() {
    u16 flags = 0;
    if (getFinderFlags(file.c_str(), &reader, &flags) != kcomSuccess) return std::nullopt;
    return flags;
  }
  u32 fileID() {
    u32 id = 0;
    EXPECT_EQ(kcomSuccess, getMacFileID(file.c_str(), &id));
    return id;
  }
  std::optional<std::string> comment() {
    CXString text;
    if (getMacFinderComment(file.c_str(), &text) != kcomSuccess) return std::nullopt;
    return textBytes(text);
  }
  tStreamRef resourceFork(int write = 0) {
    tStreamRef stream;
    const tResultCode result = getRsrcStream(file.c_str(), &reader, write, &stream);
    // Checked on every call: a stream comes with success and only with success.
    EXPECT_EQ(result == kcomSuccess, stream != nullptr);
    return stream;
  }
  std::optional<std::string> resourceForkBytes() {
    const tStreamRef stream = resourceFork();
    if (!stream) return std::nullopt;
    return streamBytes(stream);
  }

  TestFolder folder;
  std::string file;
  // Shared by the type, flags and fork calls of a test. Opening the fork of an AppleDouble
  // companion initializes it, and later calls then answer from it.
  CAppleDoubleUtils reader;
};

// One edit of the default EtherShare file and what each function must then report. An empty
// optional stands for a refused call.
struct tEtherShareCase {
  const char* what;
  // What the case changes in the default file.
  std::function<void(tTestEtherShareFile&)> edit;
  // Type, creator, flags and file ID come from the header.
  bool headerUsed;
  std::optional<std::string> comment;
  std::optional<std::string> fork;
  // The creation date comes from the header, else from the catalog.
  bool headerCreated;
};

TEST_F(MacInfo, TheEtherShareHeaderGivesWhatItHolds) {
  // The fork starts at byte 512, so 88 bytes of it make a file of 600 bytes.
  const std::string fork(88, 'f');
  const tEtherShareCase cases[] = {
      {"version 0x0101",
       [&](tTestEtherShareFile& f) {
         // With this version nothing of the companion counts, not even the well-formed comment and
         // fork set below.
         f.version = 0x0101;
         f.commentLength = 5;
         f.comment = "hello";
         f.fork = fork;
       },
       false, std::nullopt, std::nullopt, false},
      {"a file of 300 bytes",
       [](tTestEtherShareFile& f) {
         f.commentLength = 5;
         f.comment = "hello";
         // Long enough for the header fields but not for the comment, so only the comment is
         // refused.
         f.size = 300;
       },
       true, std::nullopt, std::nullopt, true},
      {"a comment length of 250 in 316 bytes",
       [](tTestEtherShareFile& f) {
         // The stored length exceeds what the file holds: 250 is claimed, and the 199 characters
         // present are expected.
         f.commentLength = 250;
         f.comment = std::string(199, 'c');
         f.size = 316;
       },
       true, std::string(199, 'c'), std::nullopt, true},
      {"a comment that is not UTF-8",
       [](tTestEtherShareFile& f) {
         f.commentLength = 4;
         // 0x8E is é in Mac Roman, which has to come out as the two UTF-8 bytes C3 A9.
         f.comment = "Caf\x8E";
         f.size = 316;
       },
       true, "Caf\xC3\xA9", std::nullopt, true},
      {"no creation date",
       [](tTestEtherShareFile& f) {
         // A zero date counts as none, while the other header fields stay in use.
         f.created = 0;
         f.size = 316;
       },
       true, std::nullopt, std::nullopt, false},
      {"a file of 600 bytes", [&](tTestEtherShareFile& f) { f.fork = fork; }, true, std::nullopt, fork, true},
  };
  // The file ID is the inode number, cut to 32 bits, when no header supplies one.
  const u32 inode = u32(statusOf(file).st_ino);
  const std::optional<u32> born = birthTime(file);
  for (const tEtherShareCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the defaults again, so an edit does not leak into the next case.
    tTestEtherShareFile info;
    c.edit(info);
    writeEtherShare(info);
    // The expected type, creator, flags and file ID are the defaults of the test file, which no
    // case edits.
    EXPECT_EQ(c.headerUsed ? tTypeAndCreator("TEXT", "8BIM") : kNoTypeAndCreator, typeAndCreator());
    EXPECT_EQ(c.headerUsed ? std::optional<u16>(0x0100) : std::nullopt, flags());
    EXPECT_EQ(c.headerUsed ? 4711u : inode, fileID());
    EXPECT_EQ(c.comment, comment());
    EXPECT_EQ(c.fork, resourceForkBytes());

    u32 created = 0, modified = 0;
    const tResultCode result = getMacAssetDates(file.c_str(), &created, &modified);
    // Only the creation date can come from the header; the modification date is the main file's in
    // both successful branches.
    if (c.headerCreated) {
      EXPECT_EQ(kcomSuccess, result);
      EXPECT_EQ(1000000u, created);
      EXPECT_EQ(kModified, modified);
    } else if (born) {
      EXPECT_EQ(kcomSuccess, result);
      EXPECT_EQ(*born, created);
      EXPECT_EQ(kModified, modified);
    } else {
      // With neither a header date nor a creation time from the file system, the call fails
      // instead of substituting another date.
      EXPECT_EQ(kcomFailure, result);
    }
    // Refusals caused by a short or unsuitable companion must not leave a recorded error.
    EXPECT_EQ(0u, takeError());
  }
}

TEST_F(MacInfo, TheEtherShareForkIsWritableWhenAskedFor) {
  tTestEtherShareFile info;
  info.fork = std::string(88, 'f');
  const std::string companion = writeEtherShare(info);
  // A fork opened without the write argument refuses to be written. Each call here opens a stream
  // of its own.
  EXPECT_EQ(kcomFailure, resourceFork(0)->write("XY", 2));
  ASSERT_EQ(kcomSuccess, resourceFork(1)->write("XY", 2));
  // Two bytes are replaced at the start of the fork: 2 + 86 gives the original 88, so the write
  // neither moves nor shortens the rest.
  EXPECT_EQ("XY" + std::string(86, 'f'), fileBytes(companion).substr(512));
}

TEST_F(MacInfo, TheEtherShareHeaderWinsOverTheAppleDoubleCompanion) {
  tTestEtherShareFile info;
  info.fork = "ethershare fork";
  writeEtherShare(info);
  writeAppleDouble({{kAppleEntryFinderInfo, finderInfoBytes("JPEG", "ogle", 0x0400)},
                    {kAppleEntryResourceFork, "appledouble fork"}});
  // The fork is asked for first, because that is the call that could bring the AppleDouble reader
  // into play for the two that follow.
  EXPECT_EQ("ethershare fork", resourceForkBytes());
  EXPECT_EQ(tTypeAndCreator("TEXT", "8BIM"), typeAndCreator());
  EXPECT_EQ(0x0100, flags());
}

TEST_F(MacInfo, TheAppleDoubleCompanionCountsOnceTheResourceForkOpenedIt) {
  const std::string companion = writeAppleDouble(
      {{kAppleEntryFinderInfo, finderInfoBytes("JPEG", "ogle", 0x0400)}, {kAppleEntryResourceFork, "fork"}});
  // The companion already exists, but the type and flags calls do not open it themselves.
  EXPECT_EQ(kNoTypeAndCreator, typeAndCreator());
  EXPECT_EQ(std::nullopt, flags());
  EXPECT_EQ("fork", resourceForkBytes());
  EXPECT_EQ(1, reader.isInitialized());
  EXPECT_EQ(tTypeAndCreator("JPEG", "ogle"), typeAndCreator());
  EXPECT_EQ(0x0400, flags());
  // The reader keeps its companion open.
  ASSERT_EQ(0, unlink(companion.c_str()));
  // The name is gone from the folder, so these answers cannot come from opening the path again.
  EXPECT_EQ(tTypeAndCreator("JPEG", "ogle"), typeAndCreator());
  EXPECT_EQ("fork", resourceForkBytes());
}

TEST_F(MacInfo, AFileWithoutCompanionsHasOnlyWhatThePlatformKeeps) {
  EXPECT_EQ(kNoTypeAndCreator, typeAndCreator());
  EXPECT_EQ(std::nullopt, flags());
  EXPECT_EQ(u32(statusOf(file).st_ino), fileID());
  EXPECT_EQ(std::nullopt, resourceForkBytes());
  // Asking for write access does not create a fork where there is none.
  EXPECT_EQ(nullptr, static_cast<IDataStream*>(resourceFork(1)));
  EXPECT_EQ(std::nullopt, comment());
  // Companions of another magic are skipped as silently as missing ones.
  writeCompanion(kEtherShareFolder, std::string(600, 'x'));
  writeCompanion(kAppleDoubleFolder, std::string(600, 'x'));
  EXPECT_EQ(std::nullopt, resourceForkBytes());
  EXPECT_EQ(0, reader.isInitialized());
  EXPECT_EQ(0u, takeError());
}

TEST_F(MacInfo, AssetDatesFallFromTheMacintoshDatesToTheStatus) {
  u32 created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, getAssetDates(file.c_str(), &created, &modified));
  EXPECT_EQ(kModified, modified);
  // Which date is expected depends on the file system of the temporary folder, so only one of the
  // two branches runs on a given machine.
  if (const std::optional<u32> born = birthTime(file)) {
    EXPECT_EQ(*born, created);
    std::cout << "[ note     ] the temporary folder reports creation times: the status-change fallback is not taken\n";
  } else {
    EXPECT_EQ(u32(statusOf(file).st_ctime), created);
  }
  tTestEtherShareFile info;
  info.created = 900000;
  writeEtherShare(info);
  ASSERT_EQ(kcomSuccess, getAssetDates(file.c_str(), &created, &modified));
  // The header date now takes precedence over the date accepted above, while the modification date
  // is unchanged.
  EXPECT_EQ(900000u, created);
  EXPECT_EQ(kModified, modified);
}

TEST_F(MacInfo, AMissingPathRecordsFileNotFound) {
  const std::string missing = folder.path("missing.jpg");
  u32 created = 0, modified = 0;
  CXString text;
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> operations = {
      {"getAssetDates", [&] { return getAssetDates(missing.c_str(), &created, &modified); }},
      {"getMacAssetDates", [&] { return getMacAssetDates(missing.c_str(), &created, nullptr); }},
      {"getMacFinderComment", [&] { return getMacFinderComment(missing.c_str(), &text); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(kcomFailure, operation()) << name;
    // The parameter is read while the error is still pending, before takeError.
    EXPECT_EQ(missing, pendingErrorParam()) << name;
    EXPECT_EQ(3u, takeError()) << name;
  }
}

TEST_F(MacInfo, TheFinderCommentOfThePlatformIsTheDesktopComment) {
  const std::string note = "A note \xC3\xA9";
  // Not every file system accepts user attributes, so a refusal skips the test.
  if (setxattr(file.c_str(), "user.xdg.comment", note.data(), note.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder keeps no user attributes (errno " << errno << ")";
  }
  EXPECT_EQ(note, comment());
  tTestEtherShareFile info;
  info.commentLength = 3;
  info.comment = "ES!";
  info.size = 316;
  writeEtherShare(info);
  // The attribute is still set, so this shows that the EtherShare comment comes first.
  EXPECT_EQ("ES!", comment());
}

TEST(CompanionPath, TheCompanionFolderGoesBeforeTheName) {
  // 1101 characters, more than the 1024 of the output buffer. The expected result is the first
  // 1023, leaving room for the NUL; the cut falls inside the folder name, so neither the companion
  // folder nor the file name appears.
  const std::string longFolder = "/" + std::string(1100, 'd');
  const struct {
    std::string path;
    std::string companion;
  } cases[] = {
      {"/a/b/c.jpg", "/a/b/.rsrc/c.jpg"},
      {"c.jpg", ".rsrc/c.jpg"},
      {"/c.jpg", "/.rsrc/c.jpg"},
      {longFolder + "/c.jpg", longFolder.substr(0, 1023)},
  };
  for (const auto& c : cases) {
    char out[1024];
    getRsrcFileName(c.path.c_str(), kEtherShareFolder, out);
    EXPECT_EQ(c.companion, out) << c.path;
  }
  char out[1024];
  getRsrcFileName("/a/b.psd", kAppleDoubleFolder, out);
  EXPECT_STREQ("/a/.AppleDouble/b.psd", out);
}

TEST(EtherShareByteOrder, TheHeaderReadsAsTheTableGivesIt) {
  tTestEtherShareFile file;
  // The bytes of these values differ from one another, so a wrong byte order cannot give the same
  // number.
  file.fileID = 0x01020304;
  file.created = 0x0A0B0C0D;
  file.flags = 0x4100;
  tEtherShareFileInfo header;
  const std::string bytes = etherShareBytes(file);
  std::memcpy(&header, bytes.data(), sizeof header);
  // Keeps the header in file order for the comparison at the end.
  const tEtherShareFileInfo asRead = header;
  swapESFileInfo(&header);
  EXPECT_EQ(kEtherShareMagic, header.magic);
  EXPECT_EQ(kEtherShareVersion, header.version);
  EXPECT_EQ(0x01020304u, header.fileID);
  EXPECT_EQ(0x0A0B0C0Du, header.creationDate);
  // The type is text, so its bytes must keep their order while the numbers around it are swapped.
  EXPECT_EQ("TEXT", std::string(header.finderInfo.fdType, 4));
  EXPECT_EQ(0x4100, header.finderInfo.fdFlags);
  EXPECT_EQ(5, header.finderInfo.fdFldr);
  // A second swap must restore every byte, so the same function serves for reading and writing.
  swapESFileInfo(&header);
  EXPECT_EQ(0, std::memcmp(&asRead, &header, sizeof header));
}

}  // namespace
