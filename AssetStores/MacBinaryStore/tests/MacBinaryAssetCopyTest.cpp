// Rewriting a container from another asset: the first-version header the
// writer produces, the padded forks, the name in Mac OS Roman, and the
// sources and hosts whose failure fails the copy.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryTestAssets.h"
#include "uStringUtils.h"

namespace mac_binary_asset_copy_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;
typedef CInterfacePtr<IDataStream> tStreamRef;

u32 bigEndianAt(const std::string& bytes, size_t offset) {
  // Each byte goes through u8 first, because a plain char may be signed and a byte such as 0xAB
  // would then fill the upper bits with ones. The bytes 0, 0, 0, 200 give 200.
  return u32(u8(bytes[offset])) << 24 | u32(u8(bytes[offset + 1])) << 16 | u32(u8(bytes[offset + 2])) << 8 |
         u32(u8(bytes[offset + 3]));
}

std::string contentOf(IDataStream* stream) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<failed>";
  std::string bytes(size, '\0');
  return size == 0 || stream->read(bytes.data(), size) == kcomSuccess ? bytes : "<failed>";
}

// Reads the name through the access, which may differ from the name in the host's bytes: the tests
// below tell the two apart.
std::string nameOf(IAssetAccess* access) {
  unsigned short* units = nullptr;
  EXPECT_EQ(kcomSuccess, access->getNameInContainer(&units));
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// Each test starts with an access to a valid container and a source with forks of 200 and 3 bytes,
// then changes the source or the host before it copies.
class MacBinaryCopy : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kcomSuccess, CMacBinaryAssetAccess::createMacBinaryAccess(&host, &access));
    source.data.bytes = std::string(200, 'd');
    source.rsrc.bytes = std::string(3, 'r');
  }

  std::string header() const { return host.stream.bytes.substr(0, 128); }

  // The host starts as a container with a long tail, which the copy drops.
  MemoryHost host{containerBytes({}) + std::string(1000, 't')};
  // Declared after the host, so it is destroyed before it and gives back its reference while the
  // host still exists.
  tAccessRef access;
  SourceAsset source;
};

TEST_F(MacBinaryCopy, BothForksGiveTheFirstVersionHeaderAndPaddedForks) {
  ASSERT_EQ(kcomSuccess, access->copyFrom(&source));
  std::string expected(128, '\0');
  // The length byte of the name, which follows from offset 2 without a terminating zero.
  expected[1] = 10;
  expected.replace(2, 10, "Report.pdf");
  // Type and creator lie side by side, four bytes each; the blank belongs to the type "PDF ".
  expected.replace(65, 8, "PDF CARO");
  expected[73] = char(0xAB);
  putBigEndian(&expected, 83, 200);
  putBigEndian(&expected, 87, 3);
  // Dates are stored as seconds since 1904: 1000000000 becomes 3082844800, which still fits into
  // 32 bits.
  putBigEndian(&expected, 91, 1000000000u + 2082844800u);
  putBigEndian(&expected, 95, 1100000000u + 2082844800u);
  EXPECT_EQ(expected, header()) << "the low byte of the Finder flags is not written";
  // The header, 200 bytes padded to 256 and 3 bytes padded to 128 make 512. The tail of 1000 bytes
  // that the host started with is gone.
  EXPECT_EQ(128u + 256 + 128, host.stream.bytes.size());
  // The padding is zeros: 256 - 200 = 56 after the data fork and 128 - 3 = 125 after the resource
  // fork.
  EXPECT_EQ(std::string(200, 'd') + std::string(56, '\0') + "rrr" + std::string(125, '\0'),
            host.stream.bytes.substr(128));
  EXPECT_EQ(1, host.lastMode);
  EXPECT_TRUE(CMacBinaryAssetAccess::isMacBinaryFormat(&host));
  // The access reads what it wrote.
  tStreamRef data, rsrc;
  // No new access is opened: the one that copied must have taken over the new header, or it would
  // look for the forks by the old sizes.
  ASSERT_EQ(kcomSuccess, access->getDataStream(0, &data));
  ASSERT_EQ(kcomSuccess, access->getRsrcStream(0, &rsrc));
  EXPECT_EQ(source.data.bytes, contentOf(data));
  EXPECT_EQ("rrr", contentOf(rsrc));
  unsigned created = 0, modified = 0;
  access->getAssetDates(&created, &modified);
  EXPECT_EQ(1000000000u, created);
  EXPECT_EQ(1100000000u, modified);
  EXPECT_EQ("Report.pdf", nameOf(access));
}

TEST_F(MacBinaryCopy, ASourceWithoutForkOrFinderFlagsWritesNeither) {
  source.hasResourceFork = false;
  source.hasFinderFlags = false;
  // Exactly two blocks of 128, so no padding follows, and the missing resource fork adds no block
  // of its own.
  source.data.bytes = std::string(256, 'd');
  ASSERT_EQ(kcomSuccess, access->copyFrom(&source));
  EXPECT_EQ(0u, bigEndianAt(host.stream.bytes, 87));
  EXPECT_EQ(0, host.stream.bytes[73]);
  EXPECT_EQ(128u + 256, host.stream.bytes.size()) << "a fork of a multiple of 128 is not padded";
  // An empty data fork writes the header alone, which is no container.
  source.data.bytes.clear();
  // Copies a second time through the same access, which shows that the 256 bytes written before
  // are dropped.
  ASSERT_EQ(kcomSuccess, access->copyFrom(&source));
  EXPECT_EQ(128u, host.stream.bytes.size());
}

TEST_F(MacBinaryCopy, DatesWrapModulo2To32) {
  source.created = 0xFFFFFFFFu;
  source.modified = 2300000000u;
  ASSERT_EQ(kcomSuccess, access->copyFrom(&source));
  // The sum is cut to 32 bits: 0xFFFFFFFF gives 2082844799 and 2300000000 gives 87877504. The last
  // date that does not wrap is 2212122495.
  EXPECT_EQ(u32(0xFFFFFFFFu + 2082844800u), bigEndianAt(header(), 91));
  EXPECT_EQ(u32(2300000000u + 2082844800u), bigEndianAt(header(), 95));
}

TEST_F(MacBinaryCopy, TypeAndCreatorAreWrittenOnlyAsExactlyFourCharacters) {
  const struct {
    const char* type;
    const char* creator;
    bool fails;
    // Type and creator are judged separately: in the third row the empty type stays zero while
    // "MSWD" is written. A source that cannot give them leaves both zero, but the copy still
    // succeeds.
    std::string written;
  } cases[] = {
      {"TEXT", "ttxt", false, "TEXTttxt"},
      {"TXT", "ttxtx", false, std::string(8, '\0')},
      {"", "MSWD", false, std::string(4, '\0') + "MSWD"},
      {"TEXT", "ttxt", true, std::string(8, '\0')},
  };
  // The rows rewrite the same container, so the zeros expected in the second row also prove that
  // the codes of the first do not linger.
  for (const auto& c : cases) {
    source.type = c.type;
    source.creator = c.creator;
    source.macInfoFails = c.fails;
    ASSERT_EQ(kcomSuccess, access->copyFrom(&source)) << c.type << c.creator;
    EXPECT_EQ(c.written, header().substr(65, 8)) << c.type << c.creator;
  }
}

TEST_F(MacBinaryCopy, TheNameGoesInMacOSRomanCutTo30BytesWhileTheAccessKeeps31Characters) {
  const struct {
    const char* name;
    std::string stored;
    // The third name has 36 characters: the header gets 26 letters and 4 digits, the access keeps
    // one digit more. In the second, the two characters that Mac OS Roman lacks become one
    // underscore each.
    const char* kept;
  } cases[] = {
      {"Caf\u00e9", "Caf\x8e", "Caf\u00e9"},
      {"\u65e5\u672c.txt", "__.txt", "\u65e5\u672c.txt"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz01234"},
  };
  for (const auto& c : cases) {
    source.name = c.name;
    ASSERT_EQ(kcomSuccess, access->copyFrom(&source)) << c.name;
    EXPECT_EQ(c.stored.size(), size_t(u8(header()[1]))) << c.name;
    // The whole field of 63 bytes is compared, so leftovers of a longer name written before would
    // show behind the new one.
    EXPECT_EQ(c.stored + std::string(63 - c.stored.size(), '\0'), header().substr(2, 63)) << c.name;
    EXPECT_EQ(c.kept, nameOf(access)) << c.name;
  }
  // A fresh access knows just what the header holds, so it gives the 30 bytes and not the 31
  // characters the copying access remembers.
  tAccessRef reopened;
  ASSERT_EQ(kcomSuccess, CMacBinaryAssetAccess::createMacBinaryAccess(&host, &reopened));
  EXPECT_EQ("abcdefghijklmnopqrstuvwxyz0123", nameOf(reopened));
}

TEST_F(MacBinaryCopy, TheOriginalNameComesBeforeTheNameInTheContainer) {
  // The source still has "Report.pdf" as its name in the container, so the result shows which of
  // the two is asked first.
  source.originalName = "Upload.pdf";
  ASSERT_EQ(kcomSuccess, access->copyFrom(&source));
  EXPECT_EQ("Upload.pdf", header().substr(2, 10));
  EXPECT_EQ("Upload.pdf", nameOf(access));
}

TEST_F(MacBinaryCopy, ASourceWhoseDatesCannotBeReadFailsAndLeavesTheContainerAsItWas) {
  // Compares the complete host, long tail included: the dates must be read before the host is cut
  // or written, or the old container would be lost to a source that fails.
  const std::string before = host.stream.bytes;
  source.datesFail = true;
  EXPECT_EQ(kcomFailure, access->copyFrom(&source));
  EXPECT_EQ(before, host.stream.bytes);
  EXPECT_EQ("Picture", nameOf(access));
  EXPECT_EQ(kcomFailure, access->copyFrom(nullptr));
}

TEST_F(MacBinaryCopy, AHostThatFailsToWriteOrFlushFailsTheCopy) {
  // 7 makes the stream's write fail and 8 its flush; the copy must report both.
  for (const int failing : {7, 8}) {
    host.stream.failAt = failing;
    EXPECT_EQ(kcomFailure, access->copyFrom(&source)) << failing;
  }
  // Cleared so that the last failure comes from the host refusing its stream and not from the
  // stream itself.
  host.stream.failAt = 0;
  host.failDataStream = true;
  EXPECT_EQ(kcomFailure, access->copyFrom(&source));
}

}  // namespace mac_binary_asset_copy_test
