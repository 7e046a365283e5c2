// The PNG filter's write-back over PNG files the tests build: the new
// iTXt chunk, unchanged packets, zTXt packets, the formats it refuses, the
// fork's XMP and IPTC resources, the modification date, and edits whose
// writes fail part way. Every written file is checked with pngcheck, its
// pixels with libpng's decoding, its packet with the filter's own reading.
// The filter's class is compiled into the program; a subclass plays the
// XMP and IPTC sub-filters, writing the packet the test chooses.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DatedAsset.h"
#include "FailingStream.h"
#include "FieldIdentifiers.h"
#include "ForkAsset.h"
#include "FourCharCode.h"
#include "IptcTestDoubles.h"
#include "JpegTestDoubles.h"
#include "MacResMgr.h"
#include "PngImport.h"
#include "PngTestFiles.h"
#include "RasterFilterOptions.h"
#include "OptionsDouble.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "ommMemory.h"

namespace {

using namespace png_files;

// Runs the filter's write-back over assets held in memory and compares the bytes left in their
// streams. write() gives an asset to the filter, whose sub-filter calls land in CWritingPngImport;
// there the chosen packet replaces the content of the temporary asset. expectSound() then takes
// the result through pngcheck, libpng and a second read by the same filter object. That object
// keeps its packet, its failure switch and its records from one call to the next, so a test sets
// them before each write that depends on them.
const std::string kWrittenPacket = "<x:xmpmeta>\n<rdf:RDF/>\n</x:xmpmeta>";

// A PNG file whose data stream stays the same over every open, with a
// resource fork when given.
class CPngAsset final : public CDatedAsset {
 public:
  explicit CPngAsset(const std::string& bytes, const std::string& fork = "") : fork(fork) { stream.bytes = bytes; }

  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &stream;
    // The same stream serves each open, so it is rewound here; otherwise a second open would start
    // where the last one stopped.
    return stream.setPos(0);
  }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    // An empty fork counts as no fork: the caller gets a null stream and a failure.
    if (fork.bytes.empty()) return kcomFailure;
    *out = &fork;
    return kcomSuccess;
  }

  CFailingStream stream;
  CountedStream fork{""};
};

// The sub-filters: the XMP one writes `packet` into the asset it is given
// (or fails when `failXMP`), reading records what it reads; the IPTC one
// records that it was called.
class CWritingPngImport final : public CPngImport {
 public:
  tResultCode createAssetAccessFromPtr(void* data, const u64& size, IDataStream*, IAssetAccess** asset) override {
    return made(std::string(static_cast<const char*>(data), size), asset);
  }
  tResultCode createAssetAccessFromHdl(unsigned char** data, IDataStream*, IAssetAccess** asset) override {
    return made(std::string(reinterpret_cast<const char*>(*data), ommGetHdlSize(data)), asset);
  }
  tResultCode callSubFilter(_GUID subFilter, IAssetAccess* asset, int write, IAssetInformation*) override {
    // The call is counted and then fails; the fork test still expects the whole write to succeed.
    if (subFilter == CLSID_IPTCFilter) {
      ++iptcWrites;
      return kcomFailure;
    }
    // The cast holds because both factory methods above make their assets through made(), which
    // creates nothing but IptcAsset.
    auto* temporary = static_cast<IptcAsset*>(asset);
    if (!write) {
      packetsRead.push_back(temporary->bytes());
      return kcomSuccess;
    }
    // This comes after the read branch, so failXMP makes writes fail while reads still work.
    if (failXMP) return kcomFailure;
    // A new stream replaces the old one, so a shorter packet leaves no tail of the earlier bytes.
    temporary->data = memoryStream(packet);
    return kcomSuccess;
  }

  std::string packet = kWrittenPacket;
  bool failXMP = false;
  int iptcWrites = 0;
  std::vector<std::string> packetsRead;

 private:
  tResultCode made(const std::string& bytes, IAssetAccess** asset) {
    // The vector owns each asset until the filter is destroyed; the AddRef below is the reference
    // the caller gets.
    m_assets.push_back(std::make_unique<IptcAsset>(bytes));
    *asset = m_assets.back().get();
    (*asset)->AddRef();
    return kcomSuccess;
  }

  std::vector<std::unique_ptr<IptcAsset>> m_assets;
};

// The RGBA pixels libpng decodes from a PNG file; empty when it cannot.
std::string pixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return "";
  // Set between begin and finish, this makes libpng convert each colour type to four bytes a
  // pixel, so files of different types compare alike. A 3 x 2 image gives 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::string out(PNG_IMAGE_SIZE(image), '\0');
  // A decode that fails part way is emptied, so callers never compare half-filled pixels.
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
  png_image_free(&image);
  return out;
}

bool pngcheckPasses(const std::string& png) {
  char path[] = "/tmp/png-write-back-XXXXXX";
  // mkstemp() puts a unique name in place of the X's and creates the file, so tests running side
  // by side don't share one.
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return false;
  FILE* file = fdopen(descriptor, "wb");
  fwrite(png.data(), 1, png.size(), file);
  // Closing flushes the data; pngcheck, a separate process, would otherwise see a short file.
  fclose(file);
  const int status = std::system((std::string(PNGCHECK_PROGRAM) + " -q '" + path + "' > /dev/null").c_str());
  std::remove(path);
  return status == 0;
}

// The iTXt chunk the write-back makes of `packet`, by the test's builder.
std::string expectedChunk(const std::string& packet) {
  // The length 22 is needed because the plain constructor would stop at the first zero. It is the
  // 17 characters of the keyword and five zeros: its terminator, the compression flag, the method,
  // an empty language and an empty translated keyword. The iTXt() builder differs, as it writes
  // "en" for the language.
  return chunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet);
}

class PngWriteBack : public ::testing::Test {
 protected:
  void SetUp() override {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
    filter = new CWritingPngImport;
  }
  void TearDown() override { filter->ExternalRelease(); }

  // The refusal test shows the indexes: 0 is PNG, 1 JNG and 2 MNG.
  tResultCode write(CPngAsset* asset, unsigned formatIndex = 0) {
    FieldValues values;
    return filter->writeAssetInformation(&values, formatIndex, asset);
  }
  // The packet the filter reads back from `png`.
  std::string packetOf(const std::string& png) {
    CPngAsset asset(png);
    RecordingInformation information;
    // Reads add to packetsRead, so without this the front entry could come from an earlier file.
    filter->packetsRead.clear();
    EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));
    return filter->packetsRead.empty() ? "" : filter->packetsRead.front();
  }
  void expectSound(const std::string& before, const std::string& after, const std::string& packet) {
    EXPECT_TRUE(pngcheckPasses(after));
    EXPECT_EQ(pixels(before), pixels(after));
    // Two failed decodes are both empty and would pass the comparison above.
    EXPECT_FALSE(pixels(after).empty());
    EXPECT_EQ(packet, packetOf(after));
  }

  CWritingPngImport* filter = nullptr;
};

TEST_F(PngWriteBack, APacketGoesInFrontOfTheFirstIDATAndAnUnchangedOneChangesNothing) {
  const std::string png = image(3, 2, {tEXt("Title", "title")});
  CPngAsset asset(png);
  ASSERT_EQ(kcomSuccess, write(&asset));
  const u64 at = firstIDAT(png);
  // The expected file is the old one cut at the first IDAT with the new chunk between the halves,
  // so each other byte must be unchanged.
  EXPECT_EQ(png.substr(0, at) + expectedChunk(kWrittenPacket) + png.substr(at), asset.stream.bytes);
  expectSound(png, asset.stream.bytes, kWrittenPacket);

  const std::string written = asset.stream.bytes;
  // The file now holds the packet, so this write takes the path of an unchanged one.
  ASSERT_EQ(kcomSuccess, write(&asset));
  EXPECT_EQ(written, asset.stream.bytes) << "the same packet again";
}

TEST_F(PngWriteBack, LongerAndShorterPacketsMoveTheRestAndACompressedPacketIsReplaced) {
  const std::string original = image(40, 30);
  // One asset goes through all three, each packet replacing the last: 70035 bytes are inserted
  // first, then the chunk shrinks to a packet of 35 and then of 12.
  const std::string packets[] = {kWrittenPacket + std::string(70000, ' '), kWrittenPacket, std::string("<x:xmpmeta/>")};
  CPngAsset asset(original);
  for (const std::string& packet : packets) {
    filter->packet = packet;
    ASSERT_EQ(kcomSuccess, write(&asset));
    expectSound(original, asset.stream.bytes, packet);
  }
  const std::string zipped = image(4, 4, {zTXt("XML:com.adobe.xmp", "<x:xmpmeta>old</x:xmpmeta>")});
  CPngAsset compressed(zipped);
  filter->packet = kWrittenPacket;
  ASSERT_EQ(kcomSuccess, write(&compressed));
  // The old compressed packet must be gone, not just joined by a new iTXt chunk.
  EXPECT_EQ(std::string::npos, compressed.stream.bytes.find("zTXt"));
  expectSound(zipped, compressed.stream.bytes, kWrittenPacket);
}

TEST_F(PngWriteBack, RefusesOtherFormatsAndAFailingSubFilterChangingNothing) {
  const std::string png = image(2, 2);
  const struct {
    const char* what;
    std::string file;
    unsigned index;
  } cases[] = {
      {"JNG", file(kJNGSignature, {JHDR(2, 2), chunk("IEND", "")}), 1},
      {"MNG", mng(2, 2, {}), 2},
      {"a PNG as JNG", png, 1},
      {"a PNG as MNG", png, 2},
  };
  // The cases cover files read under their own format's index as well as a PNG under a foreign
  // one; both must be refused with the bytes untouched.
  for (const auto& test : cases) {
    CPngAsset asset(test.file);
    EXPECT_EQ(kcomFailure, write(&asset, test.index)) << test.what;
    EXPECT_EQ(test.file, asset.stream.bytes) << test.what;
  }
  filter->failXMP = true;
  CPngAsset asset(png);
  EXPECT_EQ(kcomFailure, write(&asset));
  EXPECT_EQ(png, asset.stream.bytes);
}

TEST_F(PngWriteBack, AFailedEditLeavesTheFileAsItWas) {
  const std::string png = image(40, 30, {iTXt("XML:com.adobe.xmp", kWrittenPacket)});
  filter->packet = kWrittenPacket + std::string(100000, ' ');
  // The new chunk takes 12 + 22 + 100035 = 100069 bytes, so even the largest budget ends 19 bytes
  // short of it. The smaller ones stop the edit at its start or part way.
  for (const u64 budget : {u64(0), u64(100), u64(65536), u64(100050)}) {
    CPngAsset asset(png);
    asset.stream.writableBytes = budget;
    EXPECT_EQ(kcomFailure, write(&asset)) << budget;
    EXPECT_EQ(png, asset.stream.bytes) << budget;
  }
}

TEST_F(PngWriteBack, TheForkGetsThePacketAndIPTCOnlyWhereItHasThem) {
  using namespace rsrc_builder;
  const std::string png = image(2, 2);
  // The resource is known by its name "XMP", not by its number: the second half of the test uses
  // the same type and ID under another name and expects it to be left alone.
  CPngAsset withBoth(png, forkBytes({{"8BIM", 1, "XMP", "old packet"}, {"ANPA", 10000, "", "\x1c\x02\x78\x00\x01x"}}));
  ASSERT_EQ(kcomSuccess, write(&withBoth));
  EXPECT_EQ(1, filter->iptcWrites);
  CMacResFile fork;
  ASSERT_EQ(1, fork.use(&withBoth.fork, 0));
  unsigned char** data = nullptr;
  ASSERT_EQ(1, fork.get1Resource("8BIM"_4cc, 1, &data));
  // The data is copied into a string before the fork is closed.
  EXPECT_EQ(kWrittenPacket, std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data)));
  fork.close();

  const std::string other = forkBytes({{"8BIM", 1, "other", "not XMP"}});
  CPngAsset without(png, other);
  ASSERT_EQ(kcomSuccess, write(&without));
  EXPECT_EQ(other, without.fork.bytes) << "no XMP resource is made";
  // The filter is the same as above, so the count stays at the 1 of the first write.
  EXPECT_EQ(1, filter->iptcWrites) << "no 'ANPA' resource, no IPTC";
}

TEST_F(PngWriteBack, PutsTheModificationDateBackWhenTheOptionsAskForIt) {
  const struct {
    int updateDate;
    bool hasOption;
    // The date is put back once only when the option is present and 0; a value of 1 or a missing
    // option leaves it alone.
    size_t datesSet;
  } cases[] = {{0, true, 1}, {1, true, 0}, {0, false, 0}};
  for (const auto& test : cases) {
    COptionsDouble options;
    CTestUnknown host;
    if (test.hasOption) options.setInteger(oidUpdateDate, test.updateDate);
    // Options come in through initialize(), so each case makes its own filter and leaves the
    // fixture's alone.
    CWritingPngImport* const dated = new CWritingPngImport;
    ASSERT_EQ(kcomSuccess, dated->initialize(&host, &options));
    CPngAsset asset(image(2, 2));
    FieldValues values;
    EXPECT_EQ(kcomSuccess, dated->writeAssetInformation(&values, 0, &asset));
    // Released before the ASSERT below, which leaves the function when it fails.
    dated->ExternalRelease();
    ASSERT_EQ(test.datesSet, asset.datesSet.size()) << test.updateDate << test.hasOption;
    if (test.datesSet) {
      EXPECT_EQ(std::make_pair(0u, 200u), asset.datesSet.front());
    }
  }
}

}  // namespace
