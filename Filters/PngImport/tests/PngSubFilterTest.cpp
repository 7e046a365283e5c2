// What the PNG filter hands to its sub-filters: the uncompressed XMP packet
// of a text chunk, the XMP resource of the resource fork, and the fork's
// IPTC data behind the envelope header. The filter's class is compiled into
// the program; a subclass keeps the bytes of every temporary asset and
// records the sub-filter calls that the filter manager would serve.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "JpegTestDoubles.h"
#include "PngImport.h"
#include "PngTestFiles.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace {

using namespace png_files;

class CRecordingPngImport final : public CPngImport {
 public:
  struct tCall {
    _GUID subFilter;
    std::string bytes;
  };

  // Every temporary asset, whether over a pointer or a handle, is made here.
  tResultCode createAssetAccessFromPtr(void* data, const u64& size, IDataStream*, IAssetAccess** asset) override {
    m_assets.push_back(std::make_unique<JpegAsset>(std::string(static_cast<const char*>(data), size)));
    m_bytes.emplace_back(static_cast<const char*>(data), size);
    *asset = m_assets.back().get();
    (*asset)->AddRef();
    return kcomSuccess;
  }
  tResultCode callSubFilter(_GUID subFilter, IAssetAccess* asset, int write, IAssetInformation*) override {
    EXPECT_EQ(0, write);
    for (size_t i = 0; i < m_assets.size(); ++i) {
      if (m_assets[i].get() == asset) calls.push_back({subFilter, m_bytes[i]});
    }
    return kcomFailure;  // a failing sub-filter changes nothing
  }

  std::vector<tCall> calls;

 private:
  std::vector<std::unique_ptr<JpegAsset>> m_assets;
  std::vector<std::string> m_bytes;
};

class PngSubFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
    filter = new CRecordingPngImport;
  }
  void TearDown() override { filter->ExternalRelease(); }

  // The calls made while `file` with `fork` is read.
  std::vector<CRecordingPngImport::tCall> callsReading(const std::string& file, const std::string& fork = "") {
    JpegAsset asset(file, fork);
    RecordingInformation information;
    EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));
    return filter->calls;
  }

  CRecordingPngImport* filter = nullptr;
};

const std::string kPacket = "<x:xmpmeta>\n<rdf:RDF/>\n</x:xmpmeta>";

TEST_F(PngSubFilters, TheUncompressedPacketReachesTheXMPSubFilterAsItStands) {
  const auto calls = callsReading(image(2, 2, {iTXt("XML:com.adobe.xmp", kPacket)}));
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(CLSID_XMPFilter, calls[0].subFilter);
  EXPECT_EQ(kPacket, calls[0].bytes);
}

TEST_F(PngSubFilters, ACompressedPacketIsNotHandedOver) {
  EXPECT_TRUE(callsReading(image(2, 2, {iTXt("XML:com.adobe.xmp", kPacket, true)})).empty());
  EXPECT_TRUE(callsReading(image(2, 2, {zTXt("XML:com.adobe.xmp", kPacket)})).empty());
}

TEST_F(PngSubFilters, TheForksXMPResourceGivesASecondCall) {
  const std::string fork = rsrc_builder::forkBytes(
      {{"8BIM", 1, "Other", "<other/>"}, {"8BIM", 2, "XMP", "<fork/>"}, {"STR ", 0, "", "\x01x"}});
  const auto calls = callsReading(image(2, 2, {iTXt("XML:com.adobe.xmp", kPacket)}), fork);
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(kPacket, calls[0].bytes);
  EXPECT_EQ(CLSID_XMPFilter, calls[1].subFilter);
  EXPECT_EQ("<fork/>", calls[1].bytes);
}

TEST_F(PngSubFilters, ForkIPTCReachesTheIPTCSubFilterBehindTheHeader) {
  const std::string iptc = "\x1C\x02\x78\x00\x07" "Caption";
  const auto calls = callsReading(image(2, 2), rsrc_builder::forkBytes({{"ANPA", 10000, "", iptc}}));
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(CLSID_IPTCFilter, calls[0].subFilter);
  EXPECT_EQ(std::string("\x1C\x01\x3C\x00", 4) + iptc, calls[0].bytes);
}

TEST_F(PngSubFilters, ADamagedChunkSequenceHandsNothingOver) {
  const std::string fork = rsrc_builder::forkBytes({{"8BIM", 2, "XMP", "<fork/>"}});
  EXPECT_TRUE(callsReading(image(2, 2, {iTXt("XML:com.adobe.xmp", kPacket)}) + u32be(99) + "tEXt", fork).empty());
}

}  // namespace
