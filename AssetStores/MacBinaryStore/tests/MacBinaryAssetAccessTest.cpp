// The file inside a container as its access reads it from a host in
// memory: name, type, creator, Finder flags and dates from the header, the
// forks as windows of the host, comparing, deleting, what a contained file
// cannot do, and the parser that hands it out.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryAssetParser.h"
#include "MacBinaryTestAssets.h"
#include "uStringUtils.h"

namespace mac_binary_asset_access_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;
typedef CInterfacePtr<IDataStream> tStreamRef;

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The whole content of a stream, "<failed>" when it cannot be read.
std::string contentOf(IDataStream* stream) {
  u64 size = 0;
  // The position is set to the start so that the result does not depend on earlier reads of the
  // same stream.
  if (stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<failed>";
  std::string bytes(size, '\0');
  // An empty stream counts as read without a call to read, so a stream that refuses to read zero
  // bytes cannot spoil the comparison.
  return size == 0 || stream->read(bytes.data(), size) == kcomSuccess ? bytes : "<failed>";
}

// Queries for an interface and returns it in a holder. Used as a temporary, the holder keeps its
// reference until the end of the full expression, long enough for the one call made through it.
template <class Interface>
CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> answer;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
  return answer;
}

// The accesses a test opens share one host in memory. Each open replaces the host's bytes, while
// an access opened before keeps the header it read; its forks come from whatever the host holds at
// the time.
class MacBinaryAccess : public testing::Test {
 protected:
  // The contained file of a host holding `container`.
  tAccessRef open(const tTestContainer& container) {
    // The bytes must be in place before the access is made, because creating it reads and tests
    // the header.
    host.stream.bytes = containerBytes(container);
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, CMacBinaryAssetAccess::createMacBinaryAccess(&host, &access));
    return access;
  }

  // Belongs to the fixture, so it outlives the accesses, which are locals of the test bodies.
  MemoryHost host;
};

TEST_F(MacBinaryAccess, NameTypeCreatorAndFinderFlagsComeFromTheHeader) {
  tTestContainer container;
  container.name = "Caf\x8e.tiff";
  // The explicit length keeps the zero byte and the "d" after it; a plain literal would be cut at
  // the zero.
  container.creator = std::string("ab\0d", 4);
  container.flagsHigh = 0x81;
  container.flagsLow = 0x40;
  const tAccessRef access = open(container);
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, access->getNameInContainer(&text));
  EXPECT_EQ("Caf\u00e9.tiff", takeText(text)) << "0x8E is e acute in Mac OS Roman";
  ASSERT_EQ(kcomSuccess, access->getFileNameExtension(&text));
  EXPECT_EQ("tiff", takeText(text));
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  ASSERT_EQ(kcomSuccess, access->getMacFileInfo(&type, &creator));
  EXPECT_EQ("JPEG", takeText(type));
  EXPECT_EQ("ab", takeText(creator)) << "a zero byte ends the code";
  unsigned short flags = 0;
  ASSERT_EQ(kcomSuccess, part<IMacFileAssetAccess2>(access, IID_IMacFileAssetAccess2)->getFinderFlags(&flags));
  // The two header bytes joined, high byte first: 0x81 * 256 + 0x40 = 0x8140.
  EXPECT_EQ(0x8140, flags);
  EXPECT_EQ(0, access->hasDataStream());
}

TEST_F(MacBinaryAccess, ANameWithoutDotHasAnEmptyExtension) {
  tTestContainer container;
  container.name = "README";
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, open(container)->getFileNameExtension(&text));
  EXPECT_EQ("", takeText(text));
}

TEST_F(MacBinaryAccess, DatesSince1904BecomeUnixDatesAndEarlierOnesStayAsTheyAre) {
  const struct {
    u32 stored;
    // 2082844800 is the number of seconds from 1904 to 1970. The first row lands exactly on 0 and
    // the second becomes 1017155200. The third is one second short, so subtracting would go below
    // zero and the stored number is kept, as it is for 5.
    unsigned read;
  } cases[] = {{2082844800u, 0}, {3100000000u, 3100000000u - 2082844800u}, {2082844799u, 2082844799u}, {5, 5}};
  for (const auto& c : cases) {
    tTestContainer container;
    container.created = c.stored;
    container.modified = c.stored;
    // Started at 1 so that a value left untouched cannot pass for the 0 expected in the first row.
    unsigned created = 1, modified = 1;
    ASSERT_EQ(kcomSuccess, open(container)->getAssetDates(&created, &modified));
    EXPECT_EQ(c.read, created) << c.stored;
    EXPECT_EQ(c.read, modified) << c.stored;
  }
}

TEST_F(MacBinaryAccess, TheForksAreWindowsOfTheHostReadOnly) {
  tTestContainer container;
  // One byte more than a block of 128, so the fork takes up 256 bytes in the host and the resource
  // fork starts at 384. A reader that forgot the padding would look at 257.
  container.data = std::string(129, 'd');
  container.rsrc = "fork";
  const tAccessRef access = open(container);
  tStreamRef data, rsrc;
  ASSERT_EQ(kcomSuccess, access->getDataStream(0, &data));
  EXPECT_EQ(container.data, contentOf(data));
  ASSERT_EQ(kcomSuccess, access->getRsrcStream(0, &rsrc));
  EXPECT_EQ("fork", contentOf(rsrc)) << "at 128 + 256, the data fork padded";
  tStreamRef written;
  // The argument 1 asks for a stream to write to. Both forks refuse it and leave the holder empty.
  EXPECT_EQ(kcomFailure, access->getDataStream(1, &written));
  EXPECT_EQ(kcomFailure, access->getRsrcStream(1, &written));
  EXPECT_FALSE(written);
  unsigned dataSize = 0, rsrcSize = 0;
  ASSERT_EQ(kcomSuccess,
            part<IMacBinaryAssetAccess>(access, IID_IMacBinaryAssetAccess)->getAssetSizes(&dataSize, &rsrcSize));
  // The sizes are those of the forks themselves, without the padding up to 256 and 128.
  EXPECT_EQ(129u, dataSize);
  EXPECT_EQ(4u, rsrcSize);
}

TEST_F(MacBinaryAccess, AForkThatTheHostNoLongerHoldsFails) {
  tTestContainer container;
  // With an empty resource fork, its offset alone decides whether the host reaches far enough.
  container.rsrc = "";
  container.data = "unpadded";
  const tAccessRef access = open(container);
  // Cuts the host to 136 bytes, right behind the 8 data bytes. The data fork is still whole, but
  // the resource fork belongs at 128 + 128 = 256.
  host.stream.bytes.resize(128 + container.data.size());
  tStreamRef stream;
  ASSERT_EQ(kcomSuccess, access->getDataStream(0, &stream));
  EXPECT_EQ("unpadded", contentOf(stream));
  // The holder is emptied before its address is passed again, so the next answer does not
  // overwrite a reference still held.
  stream = nullptr;
  EXPECT_EQ(kcomFailure, access->getRsrcStream(0, &stream)) << "the host does not reach the padded offset";
  // Now the host ends exactly at the resource fork's offset, which is enough for a fork of no
  // bytes.
  host.stream.bytes.resize(128 + 128);
  EXPECT_EQ(kcomSuccess, access->getRsrcStream(0, &stream));
  stream = nullptr;
  // Leaves 2 of the 8 data bytes; the stream is refused when it is asked for, not at the first
  // read.
  host.stream.bytes.resize(130);
  EXPECT_EQ(kcomFailure, access->getDataStream(0, &stream));
}

TEST_F(MacBinaryAccess, TheSameAssetNeedsTheSameHostAndExactlyTheSameName) {
  const tAccessRef access = open({});
  const tAccessRef again = open({});
  // Holds the same bytes as the fixture's host, so the answer 0 shows that the host object counts
  // and not its content.
  MemoryHost otherHost(containerBytes({}));
  tAccessRef elsewhere;
  ASSERT_EQ(kcomSuccess, CMacBinaryAssetAccess::createMacBinaryAccess(&otherHost, &elsewhere));
  tTestContainer renamed;
  // Differs from the default "Picture" in the case of one letter. Opening it rewrites the shared
  // host, yet the first access still compares by the name it read before.
  renamed.name = "picture";
  const tAccessRef otherName = open(renamed);
  const struct {
    const char* what;
    IAssetAccess* other;
    int same;
  } cases[] = {{"itself", access, 1},
               {"a second access", again, 1},
               {"another host", elsewhere, 0},
               {"another case", otherName, 0},
               {"the host itself", &host, 0}};
  for (const auto& c : cases) {
    // Starts at a value that is neither answer, so a call that sets nothing is noticed. Even for
    // the host, which is no contained file, the call succeeds and answers 0.
    int same = -1;
    EXPECT_EQ(kcomSuccess, access->isSameAsset(c.other, &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
}

TEST_F(MacBinaryAccess, AContainedFileHasNeitherContainerNorParserNorRelatedAssets) {
  const tAccessRef access = open({});
  IAssetAccess* related = nullptr;
  IAssetParser* parser = nullptr;
  EXPECT_EQ(kcomNotImplemented, access->getContainer(&related));
  EXPECT_EQ(kcomNotImplemented, access->openAssetParser(&parser));
  EXPECT_EQ(kcomNotImplemented, access->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &related));
  unsigned short name[] = {'a', 0};
  EXPECT_EQ(kcomNotImplemented, access->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &related));
  EXPECT_EQ(kcomSuccess, access->showInContainer());
  // The request was passed on to the host once: what can be shown is the container file.
  EXPECT_EQ(1, host.shown);
}

TEST_F(MacBinaryAccess, TheHostComesBackAsHostAndAsHostAssetAndIsHeldUntilTheAccessGoes) {
  tAccessRef access = open({});
  // The access holds one reference to its host for as long as it lives.
  EXPECT_EQ(1u, host.held());
  tAccessRef first, second;
  ASSERT_EQ(kcomSuccess, part<IMacBinaryAssetAccess>(access, IID_IMacBinaryAssetAccess)->getHostAsset(&first));
  ASSERT_EQ(kcomSuccess, part<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset)->getHostAssetAccess(&second));
  // Both sides are brought to the same interface type first, so that the addresses compared belong
  // to the same part of the object.
  EXPECT_EQ(static_cast<IAssetAccess*>(&host), static_cast<IAssetAccess*>(first));
  EXPECT_EQ(static_cast<IAssetAccess*>(&host), static_cast<IAssetAccess*>(second));
  // Clears the three holders. The count reaches 0 only if both getters gave out references of
  // their own and the access gave back its one.
  first = second = access = nullptr;
  EXPECT_EQ(0u, host.held());
}

TEST_F(MacBinaryAccess, DeletingLeavesTheHost128ZeroBytesThatAreNoContainer) {
  const tAccessRef access = open({});
  ASSERT_EQ(kcomSuccess, access->deleteAsset());
  // The header is overwritten with zeros and everything behind it is cut off.
  EXPECT_EQ(std::string(128, '\0'), host.stream.bytes);
  EXPECT_EQ(1, host.lastMode);
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&host));
  // Started at 1 so that sizes left untouched would give 2 instead of the expected 0.
  unsigned dataSize = 1, rsrcSize = 1;
  part<IMacBinaryAssetAccess>(access, IID_IMacBinaryAssetAccess)->getAssetSizes(&dataSize, &rsrcSize);
  EXPECT_EQ(0u, dataSize + rsrcSize) << "the header copy is zeroed too";
  // Makes the stream's flush fail, which shows that deleting reports an error coming as late as
  // that.
  host.stream.failAt = 8;
  EXPECT_EQ(kcomFailure, access->deleteAsset()) << "a failed flush";
}

TEST_F(MacBinaryAccess, AHostThatIsNoContainerGivesNoAccessAndIsNotHeld) {
  // Longer than a header, so it is the content that is refused and not the length.
  MemoryHost plain(std::string(300, 'x'));
  tAccessRef access;
  EXPECT_EQ(kcomFailure, CMacBinaryAssetAccess::createMacBinaryAccess(&plain, &access));
  EXPECT_FALSE(access);
  // The failed attempt leaves no reference to the host behind.
  EXPECT_EQ(0u, plain.held());
}

TEST_F(MacBinaryAccess, AnEmptyAccessZeroesTheHostsHeaderWithoutTruncatingIt) {
  MemoryHost target(std::string(200, 'x'));
  tAccessRef access;
  ASSERT_EQ(kcomSuccess, CMacBinaryAssetAccess::createMacBinaryAccessEmpty(&target, &access));
  // Of the 200 bytes the first 128 are zeroed and the other 72 stay, whereas deleteAsset cuts them
  // off. The host need not pass the format test to get an empty access.
  EXPECT_EQ(std::string(128, '\0') + std::string(72, 'x'), target.stream.bytes);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, access->getNameInContainer(&name));
  EXPECT_EQ("", takeText(name));
}

TEST(MacBinaryParser, TheFirstCallGivesTheContainedFileAndEveryLaterOneAnswersOne) {
  MemoryHost host(containerBytes({}));
  // Made on the heap because its references end its life: ExternalRelease below frees it.
  CMacBinaryAssetParser* const parser = new CMacBinaryAssetParser;
  ASSERT_EQ(kcomSuccess, parser->initialize(&host));
  tAccessRef asset;
  // Preset to an unrelated identifier, so the check below proves that the parser wrote the
  // relation.
  _GUID relation = IID_IUnknown;
  ASSERT_EQ(kcomSuccess, parser->getNextRelatedAsset(&asset, &relation));
  EXPECT_TRUE(relation == ID_AssetRelationContains);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, asset->getNameInContainer(&name));
  EXPECT_EQ("Picture", takeText(name));
  for (int call = 0; call < 2; ++call) {
    tAccessRef none;
    // 1 is neither kcomSuccess nor a failure: it tells the caller that there are no more assets.
    // The second round shows that the answer stays the same.
    EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));
    EXPECT_FALSE(none);
  }
  // The contained file is still held when the parser goes. The host is free once both have given
  // up their references.
  parser->ExternalRelease();
  asset = nullptr;
  EXPECT_EQ(0u, host.held());
}

TEST(MacBinaryParser, AHostThatIsNoContainerFailsInitialisation) {
  // Long enough for a header and a little data, but the header is zeros, just as deleteAsset
  // leaves it.
  MemoryHost host(std::string(128, '\0') + "data");
  CMacBinaryAssetParser* const parser = new CMacBinaryAssetParser;
  EXPECT_EQ(kcomFailure, parser->initialize(&host));
  // A parser whose initialize failed must still be released by whoever made it.
  parser->ExternalRelease();
}

}  // namespace mac_binary_asset_access_test
