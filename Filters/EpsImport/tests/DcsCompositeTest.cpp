// DCS composites: the four plates inside a DCS 2.0 file, or those of a DCS
// 1.0 set that the DCS plate processor finds, inverted and interleaved into
// CMYK and converted with the base library's tables; the plate readers are
// closed on every path (the references on the plates' streams are counted).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EpsImageData.h"
#include "EpsPreview.h"
#include "EpsPreviewHost.h"
#include "EpsPreviewSupport.h"
#include "PixelSink.h"
#include "TestErrors.h"
#include "upmColorConversion.h"

namespace {

constexpr int kColumns = 6, kRows = 4;
const char* const kPlateNames[] = {"Cyan", "Magenta", "Yellow", "Black"};

// The bytes of plate `plate` (a grey image: 255 is no ink).
std::string plateBytes(int plate) {
  std::string bytes;
  for (int at = 0; at < kColumns * kRows; ++at) bytes += char(255 - (at * 9 + plate * 50) % 256);
  return bytes;
}

// A plate file; `encoding` 2 writes hex lines.
std::string plateFile(int plate, int blockSize, int encoding) {
  const std::string bytes = plateBytes(plate);
  return std::string(eps_builder::kFirstLine) + imageDataLine({kColumns, kRows, 8, 1, 0, blockSize, encoding}) +
         "%%EndComments\nbeginimage\n" + (encoding == 2 ? eps_builder::hexLines(bytes, "") : bytes) + "\n";
}

std::string number(u64 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%010llu", static_cast<unsigned long long>(value));
  return text;
}

// A DCS 2.0 file holding its plates; `blackLength` overrides the length
// the black plate's comment declares.
std::string dcs2File(int blockSize, int encoding, u64 blackLength = 0) {
  std::string plates[4];
  for (int plate = 0; plate < 4; ++plate) plates[plate] = plateFile(plate, blockSize, encoding);
  const std::string head = std::string(eps_builder::kFirstLine) +
                           "%%Creator: Test\n%%BoundingBox: 0 0 6 4\n"
                           "%%DocumentProcessColors: Cyan Magenta Yellow Black\n";
  // The body is longer than the image data's search, so that no plate's
  // image data pass for the file's own.
  const std::string tail = "%%EndComments\n" + eps_builder::bodyLines(21);
  // Every comment has the same length whatever its numbers.
  const size_t commentsSize = 4 * std::string("%%PlateFile: (Magenta) EPS #0000000000 0000000000\n").size();
  u64 offset = head.size() + commentsSize + tail.size() + 8;
  std::string comments;
  for (int plate = 0; plate < 4; ++plate) {
    const u64 length = plate == 3 && blackLength ? blackLength : plates[plate].size();
    std::string name = std::string("(") + kPlateNames[plate] + ")";
    name.resize(9, ' ');
    comments += "%%PlateFile: " + name + " EPS #" + number(offset) + " " + number(length) + "\n";
    offset += plates[plate].size();
  }
  std::string file = head + comments + tail;
  file.resize(head.size() + commentsSize + tail.size() + 8, '\n');
  for (const std::string& plate : plates) file += plate;
  return file;
}

// The composite: the inverted plate bytes as CMYK through the tables.
std::vector<u8> expectedComposite() {
  std::string planes[4];
  for (int plate = 0; plate < 4; ++plate) planes[plate] = plateBytes(plate);
  std::vector<u8> rgb;
  for (int at = 0; at < kColumns * kRows; ++at) {
    char cmyk[4], out[3];
    for (int plate = 0; plate < 4; ++plate) cmyk[plate] = char(~planes[plate][at]);
    colorConvertPixelToRGB(kupmModelCMYK, cmyk, out);
    rgb.insert(rgb.end(), out, out + 3);
  }
  return rgb;
}

u32 referencesOn(IUnknown* object) {
  const u32 count = object->AddRef();
  object->Release();
  return count - 1;
}

class DcsCompositeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerPreviewComponents(); }
  void SetUp() override { uerResetError(); }

  static tPixels fullImage(PreviewFile& file) {
    CInterfacePtr<IPixmap> pixmap;
    if (epsGetPixmap(file.info(), file.reader(), kepsPreviewFull, 0, 0, 0, &pixmap) != 0) return tPixels();
    return pixelsOf(pixmap);
  }
  // A DCS 1.0 route: the host's plate processor hands out plate streams.
  void offerSeparatePlates(PreviewFile& file, bool withYellow = true) {
    for (int plate = 0; plate < 4; ++plate) {
      ASSERT_EQ(0, createMemoryStreamInstance(&m_plates[plate]));
      const std::string bytes = plateFile(plate, 1, 1);
      m_plates[plate]->write(bytes.data(), bytes.size());
      if (plate != 2 || withYellow) {
        m_host.plateProcessor.plates[std::string("Get") + kPlateNames[plate]] = m_plates[plate];
      }
    }
    file.info()->assetStoreMgr = static_cast<IAssetStoreMgr*>(&m_host);
    CInterfacePtr<IAssetAccess> main(CTestStreamAsset::create(file.stream(), nullptr));
    file.info()->assetAccess = main;
    main->Release();
  }
  void expectPlatesReleased() {
    for (const auto& plate : m_plates) {
      if (plate) {
        EXPECT_EQ(1u, referencesOn(plate));
      }
    }
    EXPECT_EQ(0u, m_host.plateProcessor.held());
  }

  CPreviewHost m_host;
  CInterfacePtr<IDataStream> m_plates[4];
};

TEST_F(DcsCompositeTest, PlatesInsideTheFileGiveTheComposite) {
  const struct {
    const char* name;
    int blockSize, encoding;
  } cases[] = {{"binary, block size 1", 1, 1}, {"hex, block size of the columns", kColumns, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewFile file(dcs2File(c.blockSize, c.encoding));
    ASSERT_TRUE(file.parsed());
    EXPECT_EQ(u32(kepsDCS), file.info()->dcsKind);
    const tPixels pixels = fullImage(file);
    EXPECT_EQ(24u, pixels.bits);
    EXPECT_EQ(u32(kColumns), pixels.width);
    EXPECT_EQ(expectedComposite(), pixels.bytes);
    EXPECT_EQ(0u, file.extraStreamReferences());
  }
}

TEST_F(DcsCompositeTest, ABlackPlatePastTheEndFallsBackToTheSeparatePlates) {
  PreviewFile file(dcs2File(1, 1, 1u << 20));
  ASSERT_TRUE(file.parsed());
  offerSeparatePlates(file);
  EXPECT_EQ(expectedComposite(), fullImage(file).bytes);
  EXPECT_EQ(4u, m_host.plateProcessor.conversions);
  expectPlatesReleased();
}

TEST_F(DcsCompositeTest, FailuresCloseThePlatesAndLeaveNoPixmap) {
  {
    SCOPED_TRACE("a plate the processor does not find");
    PreviewFile file(dcs2File(1, 1, 1u << 20));
    offerSeparatePlates(file, false);
    EXPECT_TRUE(fullImage(file).bytes.empty());
    expectPlatesReleased();
  }
  {
    SCOPED_TRACE("the processor inactive");
    PreviewFile file(dcs2File(1, 1, 1u << 20));
    offerSeparatePlates(file);
    m_host.plateProcessorActive = false;
    EXPECT_TRUE(fullImage(file).bytes.empty());
    m_host.plateProcessorActive = true;
  }
  {
    SCOPED_TRACE("plates past the file without a host");
    PreviewFile file(dcs2File(1, 1, 1u << 20));
    EXPECT_TRUE(fullImage(file).bytes.empty());
    EXPECT_EQ(0u, file.extraStreamReferences());
  }
  {
    SCOPED_TRACE("a plate without its image data");
    std::string bytes = dcs2File(1, 1);
    bytes.replace(bytes.rfind("%ImageData:"), 11, "%ImageDatum");
    PreviewFile file(bytes);
    EXPECT_TRUE(fullImage(file).bytes.empty());
    EXPECT_EQ(0u, file.extraStreamReferences());
  }
}

TEST_F(DcsCompositeTest, OnlyCmykFilesHaveAComposite) {
  std::string bytes = dcs2File(1, 1);
  bytes.replace(bytes.find("Cyan Magenta Yellow Black"), 25, "Black                    ");
  PreviewFile file(bytes);
  ASSERT_TRUE(file.parsed());
  CPixelSink sink;
  EXPECT_NE(0, getPhotoshopPreviewDCS(file.info(), file.reader(), &sink));
  EXPECT_EQ(37u, takeError());
}

}  // namespace
