// The AppleDouble and AppleSingle reader over companions built from the
// layout's byte tables, read through file streams of the built
// OrvanComponents; and the byte-order routines of its records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppleDoubleBuilder.h"
#include "BytesAsset.h"
#include "CAppleDoubleUtils.h"
#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

// Companion files are built in memory, written to a test folder and read back through file
// streams, so the reader meets them as it would on disk. The fixture holds one reader and turns
// its getters into optionals, which lets a table row state the expected result of a whole
// companion, failures included. A getter only has something to read after an init that returned 1,
// and close or a failed init ends that. The last tests leave the fixture out and check the
// byte-swapping routines on plain records.
typedef CInterfacePtr<IDataStream> tStreamRef;

// One million seconds after the Unix epoch, counted in the Mac epoch that the file stores, so a
// getter that converts correctly gives 1000000.
constexpr u32 kUnixOneMillion = kMacToUnixEpochSeconds + 1000000;
// Differs from every date expected from a conversion, so an output still holding 77 was not
// written.
constexpr u32 kUntouched = 77;

// Whether the process holds a descriptor open on `path`.
bool isOpen(const std::string& path) {
  // The links below /proc/self/fd name resolved paths, so the path has to be resolved too before
  // it can match. This overload of canonical throws when the file does not exist, so call isOpen
  // before the file is unlinked.
  const std::filesystem::path file = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // A link that cannot be read gives an empty path through the error_code overload, which
    // matches nothing, and the scan goes on without an exception.
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) return true;
  }
  return false;
}

class AppleDoubleReader : public ::testing::Test {
 protected:
  std::string companionFile(const std::string& bytes) {
    // The counter gives every companion a name of its own (companion1, companion2 and so on), so a
    // new one never overwrites a file the reader may still hold open.
    return folder.writeFile("companion" + std::to_string(++m_files), bytes);
  }
  // A read-only file stream on a new companion holding `bytes`.
  tStreamRef companion(const std::string& bytes) {
    osFileSpec file(companionFile(bytes).c_str());
    tStreamRef stream;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &stream));
    return stream;
  }

  // What the getters give; nullopt where they fail.
  std::optional<std::pair<std::string, std::string>> typeAndCreator() {
    CXString type, creator;
    if (!reader.getMacFileInfo(&type, &creator)) return std::nullopt;
    return std::make_pair(textBytes(type), textBytes(creator));
  }
  std::optional<u16> finderFlags() {
    u16 flags = 0;
    if (!reader.getFinderFlags(&flags)) return std::nullopt;
    return flags;
  }
  // Takes the getter as a member pointer, so both forks go through the same checks.
  std::optional<std::string> forkBytes(int (CAppleDoubleUtils::*getFork)(IDataStream**)) {
    tStreamRef stream;
    const int found = (reader.*getFork)(&stream);
    // The return value and the output must agree: 1 comes with a stream, and any other result
    // leaves the pointer null.
    EXPECT_EQ(found == 1, stream != nullptr);
    if (!stream) return std::nullopt;
    return streamBytes(stream);
  }
  std::optional<std::string> comment() {
    CXString text;
    if (!reader.getFinderComment(&text)) return std::nullopt;
    return textBytes(text);
  }
  // Outputs that start as kUntouched.
  std::optional<std::pair<u32, u32>> fileDates() {
    // The getter can succeed with only one date converted, so the pair shows which output it left
    // alone.
    u32 created = kUntouched, modified = kUntouched;
    if (!reader.getFileDates(&created, &modified)) return std::nullopt;
    return std::make_pair(created, modified);
  }

  TestFolder folder;
  CAppleDoubleUtils reader;

 private:
  int m_files = 0;
};

TEST_F(AppleDoubleReader, OpensOnlyKnownHeadersWithSomethingBehindThem) {
  const std::string finderInfo = finderInfoBytes("TEXT", "8BIM", 0);
  const struct {
    const char* what;
    std::string bytes;
    // Expected both as the return value of init and as the state isInitialized reports afterwards.
    int opens;
  } cases[] = {
      {"a valid header alone (26 bytes)", appleDoubleBytes({}), 0},
      {"a valid header and one byte", appleDoubleBytes({}) + "x", 1},
      {"AppleDouble version 2", appleDoubleBytes({{kAppleEntryFinderInfo, finderInfo}}), 1},
      {"AppleDouble version 3",
       appleDoubleBytes({{kAppleEntryFinderInfo, finderInfo}}, kAppleDoubleMagic, 0x00030000), 0},
      {"AppleSingle version 1",
       appleDoubleBytes({{kAppleEntryFinderInfo, finderInfo}}, kAppleSingleMagic, kAppleSingleVersion1), 1},
      {"another magic", appleDoubleBytes({{kAppleEntryFinderInfo, finderInfo}}, 0x00051601), 0},
      {"descriptors cut short", appleDoubleBytes({{kAppleEntryFinderInfo, finderInfo}}).substr(0, 32), 0},
  };
  // One reader serves all cases without a close between them, so version 3, coming after a
  // companion that opened, also shows that a refusal drops the earlier one. The last case keeps
  // the 26-byte header but only 6 of the 12 bytes of its single descriptor.
  for (const auto& c : cases) {
    EXPECT_EQ(c.opens, reader.init(companion(c.bytes))) << c.what;
    EXPECT_EQ(c.opens, reader.isInitialized()) << c.what;
  }
}

TEST_F(AppleDoubleReader, ZeroEntriesOpenAndEveryGetterFails) {
  // The 40 zero bytes satisfy the need for something behind the header. With an entry count of 0
  // they must not be taken for descriptors.
  ASSERT_EQ(1, reader.init(companion(appleDoubleBytes({}) + std::string(40, '\0'))));
  CXString type, creator, comment;
  u16 flags = 0;
  u32 created = 0;
  tStreamRef stream;
  EXPECT_EQ(0, reader.getMacFileInfo(&type, &creator));
  EXPECT_EQ(0, reader.getFinderFlags(&flags));
  EXPECT_EQ(0, reader.getRsrcStream(&stream));
  EXPECT_EQ(0, reader.getDataStream(&stream));
  EXPECT_EQ(0, reader.getFinderComment(&comment));
  // One of the two outputs may be null, and the call must still return 0.
  EXPECT_EQ(0, reader.getFileDates(&created, nullptr));
}

// What each getter gives for one companion; nullopt where it fails.
struct tReadCase {
  const char* what;
  std::vector<tTestAppleEntry> entries;
  std::optional<std::pair<std::string, std::string>> typeAndCreator;
  std::optional<u16> flags;
  std::optional<std::string> resourceFork;
  std::optional<std::string> comment;
  // Outputs that start as kUntouched.
  std::optional<std::pair<u32, u32>> dates;
  // Last and defaulted, so that rows without a data fork can leave it out.
  std::optional<std::string> dataFork = std::nullopt;
};

TEST_F(AppleDoubleReader, GettersReadTheirEntriesAndRefuseDamagedOnes) {
  const std::string finderInfo = finderInfoBytes("TEXT", "8BIM", 0x4100);
  // An entry fails on its own without spoiling the others. 15 bytes of Finder information are one
  // short of the 16-byte record, so type and flags both fail, while a zero byte inside the type
  // costs only type and creator. In "Abcdef" the first byte would be a Pascal length of 65 with 5
  // bytes behind it, so the whole entry is the text. 7 bytes of dates are refused although the
  // first date is complete. A date before 1970, such as the epoch minus 1 or 0, leaves its output
  // at 77.
  const tReadCase cases[] = {
      {"a complete companion",
       {{kAppleEntryFinderInfo, finderInfo},
        {kAppleEntryResourceFork, "fork bytes"},
        {kAppleEntryComment, "\x05hello"},
        {kAppleEntryFileDates, be32(kUnixOneMillion) + be32(kMacToUnixEpochSeconds - 1) + be32(0) + be32(0)},
        {kAppleEntryDataFork, "data"}},
       std::pair<std::string, std::string>("TEXT", "8BIM"),
       0x4100,
       "fork bytes",
       "hello",
       std::pair<u32, u32>(1000000, kUntouched),
       "data"},
      {"Finder information of 15 bytes",
       {{kAppleEntryFinderInfo, finderInfo.substr(0, 15)}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"a type with a zero byte",
       {{kAppleEntryFinderInfo, finderInfoBytes(std::string("TE\0T", 4), "8BIM", 0x0100)}},
       std::nullopt,
       0x0100,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"a comment that is no Pascal string, and an empty resource fork",
       {{kAppleEntryComment, "Abcdef"}, {kAppleEntryResourceFork, ""}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "Abcdef",
       std::nullopt},
      {"file dates of 7 bytes, then the first of two comments",
       {{kAppleEntryFileDates, be32(kUnixOneMillion) + "abc"},
        {kAppleEntryComment, "\x03one"},
        {kAppleEntryComment, "\x03two"}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "one",
       std::nullopt},
      {"modification date only",
       {{kAppleEntryFileDates, be32(0) + be32(kUnixOneMillion + 5)}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::pair<u32, u32>(kUntouched, 1000005)},
      // Lengths and offsets that pass the end (124 bytes), also wrapping
      // round 2^32, fail before anything is allocated or read.
      {"entries beyond the companion",
       {{kAppleEntryComment, "\x05hello", std::nullopt, 0xFFFFFFFF},
        {kAppleEntryResourceFork, "fork", 0xFFFFFFF0, 0x20},
        {kAppleEntryFinderInfo, finderInfo, 114},
        {kAppleEntryFileDates, be32(kUnixOneMillion) + be32(kUnixOneMillion), 0x7FFFFFFF},
        {kAppleEntryDataFork, "data", std::nullopt, 5}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const tReadCase& c : cases) {
    // Names the row in failures reported from inside the helpers as well, where the loop variable
    // is out of reach.
    SCOPED_TRACE(c.what);
    // Fatal, because the getters of a reader that did not open would fail for the wrong reason and
    // match the rows that expect nullopt.
    ASSERT_EQ(1, reader.init(companion(appleDoubleBytes(c.entries))));

    EXPECT_EQ(c.typeAndCreator, typeAndCreator());
    EXPECT_EQ(c.flags, finderFlags());
    EXPECT_EQ(c.resourceFork, forkBytes(&CAppleDoubleUtils::getRsrcStream));
    EXPECT_EQ(c.dataFork, forkBytes(&CAppleDoubleUtils::getDataStream));
    EXPECT_EQ(c.comment, comment());
    EXPECT_EQ(c.dates, fileDates());
  }
}

TEST_F(AppleDoubleReader, InitReopensAndAFailedInitLeavesItClosed) {
  ASSERT_EQ(1, reader.init(companion(appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("TEXT", "ttxt", 0)}}))));
  // No close comes before the second init, so the new companion has to replace the first, and JPEG
  // instead of TEXT proves it.
  ASSERT_EQ(1, reader.init(companion(appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("JPEG", "8BIM", 0)}}))));
  CXString type, creator;
  ASSERT_EQ(1, reader.getMacFileInfo(&type, &creator));
  EXPECT_EQ("JPEG", textBytes(type));

  // 32 bytes, more than the 26 of a header, so the refusal comes from the content and not from the
  // length.
  EXPECT_EQ(0, reader.init(companion("not a companion, but long enough")));
  EXPECT_EQ(0, reader.isInitialized());
  EXPECT_EQ(0, reader.getMacFileInfo(&type, &creator));
}

TEST_F(AppleDoubleReader, CloseReleasesTheCompanion) {
  const std::string path = companionFile(appleDoubleBytes({{kAppleEntryResourceFork, "fork"}}));
  {
    osFileSpec file(path.c_str());
    tStreamRef stream;
    ASSERT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &stream));
    // The local stream reference ends with this block, which leaves the reader as the only holder
    // the test knows of.
    ASSERT_EQ(1, reader.init(stream));
  }
  // The reader's own reference keeps the companion open.
  EXPECT_TRUE(isOpen(path));
  reader.close();
  EXPECT_EQ(0, reader.isInitialized());
  EXPECT_FALSE(isOpen(path));
  // Linux lets an open file be unlinked, so this success proves nothing about the descriptor. The
  // isOpen check before it does, and it needs the file to be there still.
  EXPECT_EQ(0, unlink(path.c_str()));
  tStreamRef fork;
  EXPECT_EQ(0, reader.getRsrcStream(&fork));
}

TEST_F(AppleDoubleReader, OpensTheDataOfAnAccess) {
  CBytesAsset asset(appleDoubleBytes({{kAppleEntryComment, "\x04note"}}));
  ASSERT_EQ(1, reader.init(&asset));
  // The asset counts each call for its data stream, so init must fetch the stream once and keep
  // it.
  EXPECT_EQ(1, asset.opens);
  CXString comment;
  ASSERT_EQ(1, reader.getFinderComment(&comment));
  EXPECT_EQ("note", textBytes(comment));

  CBytesAsset notACompanion("short");
  EXPECT_EQ(0, reader.init(&notACompanion));
  EXPECT_EQ(0, reader.isInitialized());
  // The cast selects the overload for an access, since init also takes a stream and a bare nullptr
  // would fit both.
  EXPECT_EQ(0, reader.init(static_cast<IAssetAccess*>(nullptr)));
}

// ---- Byte order

template <class Record>
Record fromBytes(const std::string& bytes) {
  Record record;
  // Also shows that the record has no padding: the header must be 4 + 4 + 16 + 2 = 26 bytes, where
  // natural alignment would make it 28.
  EXPECT_EQ(sizeof record, bytes.size());
  // Copied instead of cast, because the string's buffer promises no alignment for the record.
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// Applies `swap` twice to a record of distinct bytes: the record comes back.
template <class Record>
void expectSelfInverse(void (*swap)(Record*)) {
  std::string bytes;
  // Gives 1, 8, 15 and so on. Steps of 7 do not repeat within 256 bytes, so exchanging any two
  // bytes shows in the comparison.
  for (size_t i = 0; i < sizeof(Record); ++i) bytes += char(i * 7 + 1);
  Record record = fromBytes<Record>(bytes);
  swap(&record);
  // Without this check a routine that does nothing would pass as its own inverse.
  EXPECT_NE(0, std::memcmp(&record, bytes.data(), sizeof record));
  swap(&record);
  EXPECT_EQ(0, std::memcmp(&record, bytes.data(), sizeof record));
}

TEST(AppleDoubleByteOrder, EachSwapIsItsOwnInverse) {
  expectSelfInverse(&swapAppleSingleHeader);
  expectSelfInverse(&swapAppleEntry);
  expectSelfInverse(&swapFInfo);
  expectSelfInverse(&swapFXInfo);
}

TEST(AppleDoubleByteOrder, RecordsReadFromTheTablesBytes) {
  // The stored bytes 00 05 16 07 read as 0x07160500 on a little-endian host, and the swap has to
  // make 0x00051607 of them. The filler is single bytes and must come through unchanged.
  auto header = fromBytes<tAppleSingleHeader>(be32(0x00051607) + be32(0x00020000) + std::string(16, 'h') + be16(3));
  swapAppleSingleHeader(&header);
  EXPECT_EQ(0x00051607u, header.magic);
  EXPECT_EQ(0x00020000u, header.version);
  EXPECT_EQ(3, header.numEntries);
  EXPECT_EQ('h', char(header.filler[15]));

  auto entry = fromBytes<tAppleEntry>(be32(9) + be32(0x32) + be32(0x10000));
  swapAppleEntry(&entry);
  EXPECT_EQ(9u, entry.entryID);
  EXPECT_EQ(0x32u, entry.offset);
  EXPECT_EQ(0x10000u, entry.length);

  // Type and creator are character codes and keep their byte order. 0xFFFE must come out as -2,
  // since locations are signed, and the vertical one is stored before the horizontal one.
  auto info = fromBytes<tFInfo>("TEXT8BIM" + be16(0x4100) + be16(0xFFFE) + be16(4) + be16(5));
  swapFInfo(&info);
  EXPECT_EQ("TEXT", std::string(info.fdType, 4));
  EXPECT_EQ("8BIM", std::string(info.fdCreator, 4));
  EXPECT_EQ(0x4100, info.fdFlags);
  EXPECT_EQ(-2, info.fdLocationV);
  EXPECT_EQ(4, info.fdLocationH);
  EXPECT_EQ(5, info.fdFldr);

  // Script and flags are two separate bytes, so 5 and 6 must not change places as the halves of a
  // 16-bit field would.
  auto extended = fromBytes<tFXInfo>(be16(1) + be16(2) + be16(3) + be16(4) + "\x05\x06" + be16(7) + be32(0x08090A0B));
  swapFXInfo(&extended);
  EXPECT_EQ(1, extended.fdIconID);
  EXPECT_EQ(2, extended.fdReserved[0]);
  EXPECT_EQ(4, extended.fdReserved[2]);
  EXPECT_EQ(5, extended.fdScript);
  EXPECT_EQ(6, extended.fdXFlags);
  EXPECT_EQ(7, extended.fdComment);
  EXPECT_EQ(0x08090A0B, extended.fdPutAway);
}

}  // namespace
