// The item's IPTC and XMP in what the converter writes: blocks handed in
// as streams, and blocks that the built IPTC filter writes into the
// "VlmIPTC" asset for an item that is a catalog record.

#include <gtest/gtest.h>

#include <string>

#include "FieldIdentifiers.h"
#include "IPixelAssetConvert.h"
#include "ImageFileReaders.h"
#include "PixelRecastTestSupport.h"
#include "PixelRecastWorld.h"
#include "PixmapAccess.h"
#include "RecordInformation.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr char kCaption[] = "Harbour at dawn";

// An IPTC dataset 2:120 (the caption) of `text`.
std::string captionDataset(const std::string& text) {
  return std::string("\x1C\x02\x78\x00", 4) + char(text.size()) + text;
}

// The JPEG the converter writes of a small picture with `parameters`,
// `information` and the given blocks (empty: none).
std::string convertedJPEG(PixelRecastWorld& world, const char* parameters, IAssetInformation* information,
                          const std::string& iptc = {}, const std::string& xmp = {}) {
  const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
  CTestICCPixmap picture(24, 8, 8, kColorSpaceRGB, gradientPixels(3, 8, 8));
  tStreamRef iptcStream, xmpStream;
  if (!iptc.empty()) {
    iptcStream = memoryStream();
    EXPECT_EQ(kcomSuccess, iptcStream->write(iptc.data(), iptc.size()));
  }
  if (!xmp.empty()) {
    xmpStream = memoryStream();
    EXPECT_EQ(kcomSuccess, xmpStream->write(xmp.data(), xmp.size()));
  }
  const tStreamRef out = memoryStream();
  EXPECT_EQ(kcomSuccess, converter->writePixmapToStream(&picture, information, iptcStream, xmpStream,
                                                        CXString(parameters), out))
      << takeError();
  return streamBytes(out);
}

bool holds(const std::string& file, const std::string& text) { return file.find(text) != std::string::npos; }

}  // namespace

// The stream's bytes after its four leading ones are embedded when they
// start a dataset.
TEST(PixelRecastMetadata, AnIPTCStreamIsEmbeddedFromItsFifthByteWhenADatasetStartsThere) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const struct {
      std::string stream;
      bool embedded;
    } cases[] = {
        {std::string("\x1C\x01\x3C\x00", 4) + captionDataset(kCaption), true},
        {std::string("ABCD", 4) + captionDataset(kCaption), true},  // the leading bytes are not read
        {std::string("\x1C\x01\x3C\x00", 4) + "x" + captionDataset(kCaption), false},
        {std::string("\x1C\x01\x3C\x00", 4), false},
        {std::string("\x1C\x02", 2), false},
    };
    for (const auto& c : cases) {
      const tJPEGFile jpeg = readJPEG(convertedJPEG(world, "Format=JPEG", nullptr, c.stream));
      ASSERT_TRUE(jpeg.read);
      bool found = false;
      for (const tMarker& marker : jpeg.markers) found = found || holds(marker.data, captionDataset(kCaption));
      EXPECT_EQ(c.embedded, found) << c.stream.size();
    }
    const std::string packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                               "<rdf:RDF/></x:xmpmeta><?xpacket end='w'?>";
    EXPECT_TRUE(holds(convertedJPEG(world, "Format=JPEG", nullptr, {}, packet), packet));
  });
}

// StoreIPTC fills "VlmIPTC" through the filters for a record only; what
// fails there leaves no error behind.
TEST(PixelRecastMetadata, StoreIPTCEmbedsTheRecordsValuesThatTheIPTCFilterWrites) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    CRecordInformation record({&g_fidCaption});
    const CXString caption(kCaption);
    ASSERT_EQ(kcomSuccess, record.setFieldStringValue(
                               g_fidCaption, const_cast<unsigned short*>(caption.getUCharPtrReadOnlyTerminated())));
    EXPECT_TRUE(holds(convertedJPEG(world, "Format=JPEG StoreIPTC=1", &record), kCaption));
    EXPECT_FALSE(holds(convertedJPEG(world, "Format=JPEG StoreIPTC=0", &record), kCaption));
    // Not a record: the same values embed nothing.
    EXPECT_FALSE(holds(convertedJPEG(world, "Format=JPEG StoreIPTC=1", record.values()), kCaption));
    // A record whose values no filter writes: no block, and no error.
    CRecordInformation empty({&g_fidCaption});
    uerResetError();
    const std::string file = convertedJPEG(world, "Format=JPEG StoreIPTC=1 StoreXMP=1", &empty);
    EXPECT_TRUE(readJPEG(file).read);
    EXPECT_EQ(0u, takeError());
  });
}

// StoreXMP fills "VlmXMP" through the built XMP filter for a record only.
TEST(PixelRecastMetadata, StoreXMPEmbedsTheRecordsValuesThatTheXMPFilterWrites) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const osFileSpec xmpFilter(XMP_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&xmpFilter));
    world.converter = nullptr;
    world.env = nullptr;
    world.session->clearAllAppEnvs();
    ASSERT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
    ASSERT_EQ(kcomSuccess, world.env->assetStoreMgr->getModule(CLSID_PixelRecast, &world.converter));
    CRecordInformation record({&g_fidTitle});
    const CXString title(kCaption);
    ASSERT_EQ(kcomSuccess,
              record.setFieldStringValue(g_fidTitle, const_cast<unsigned short*>(title.getUCharPtrReadOnlyTerminated())));
    const std::string file = convertedJPEG(world, "Format=JPEG StoreXMP=1", &record);
    EXPECT_TRUE(holds(file, kCaption));
    EXPECT_TRUE(holds(file, "W5M0MpCehiHzreSzNTczkc9d"));
    EXPECT_FALSE(holds(convertedJPEG(world, "Format=JPEG StoreXMP=1", record.values()), kCaption));
  });
}

// The record's resolutions reach the writer; without them the source's
// own count.
TEST(PixelRecastMetadata, TheRecordsResolutionReachesTheWriter) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    CRecordInformation record({&g_fidHorizontalResolution, &g_fidVerticalResolution});
    ASSERT_EQ(kcomSuccess, record.setFieldRealValue(g_fidHorizontalResolution, 300));
    ASSERT_EQ(kcomSuccess, record.setFieldRealValue(g_fidVerticalResolution, 300));
    const tJPEGFile jpeg = readJPEG(convertedJPEG(world, "Format=JPEG Resolution=100%", &record));
    ASSERT_TRUE(jpeg.read);
    EXPECT_EQ(300u, jpeg.xDensity);
    EXPECT_EQ(300u, jpeg.yDensity);
    const tJPEGFile plain = readJPEG(convertedJPEG(world, "Format=JPEG Resolution=100%", nullptr));
    EXPECT_EQ(72u, plain.xDensity);
  });
}
