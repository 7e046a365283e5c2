// The ECW filter plug-in created through the component registry by class
// ID, over headers built from the format's layout (no program writes the
// format): the fields it reads, the decimal texts of the reals, the texts
// of the names, and headers cut short or of another format.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPlugInModule.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

// {8FC418EF-F553-4A57-B230-4E4FD4511C71}
constexpr _GUID kEcwImportClass = {0x8FC418EF, 0xF553, 0x4A57, {0xB2, 0x30, 0x4E, 0x4F, 0xD4, 0x51, 0x1C, 0x71}};

std::string be16(u32 v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string be32(u32 v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string leDouble(double d) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &d, 8);
  return bytes;
}
std::string name16(const std::string& text) {
  std::string out = text;
  out.resize(16, '\0');
  return out;
}

struct tHeader {
  u32 width = 1440, height = 720;
  u16 bands = 3, ratio = 10;
  double first = 1440.5, second = 720.25;
  std::string datum = "WGS84", projection = "GEODETIC";
};

// The 89-byte header, then `tail`.
std::string ecwFile(const tHeader& h, const std::string& tail = "") {
  return std::string("\x65\x02\x01\x02", 4) + std::string(2, '\x11') + be32(h.width) + be32(h.height) + be16(h.bands) +
         std::string(6, '\x22') + be16(h.ratio) + std::string(17, '\x33') + leDouble(h.first) + leDouble(h.second) +
         name16(h.datum) + name16(h.projection) + tail;
}

class EcwImportTest : public FilterPlugInTest {
 protected:
  EcwImportTest() : FilterPlugInTest(ECW_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kEcwImportClass) {}

  CRecordingAssetInformation* readHeader(const tHeader& header, tResultCode expected = kcomSuccess) {
    return readBytes(ecwFile(header), expected);
  }
  CRecordingAssetInformation* readBytes(const std::string& bytes, tResultCode expected = kcomSuccess,
                                        unsigned index = 0) {
    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(folder.writeFile("image.ecw", bytes));
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, index, info));
    return info;
  }
};

TEST_F(EcwImportTest, AnEightyNineByteHeaderIsReadWhole) {
  const std::string file = ecwFile(tHeader());
  ASSERT_EQ(89u, file.size());
  CRecordingAssetInformation* info = readBytes(file);
  EXPECT_EQ("ECW Image", info->text(g_fidFileFormat));
  EXPECT_DOUBLE_EQ(20.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(10.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_EQ(3, info->integer(g_fidNumberOfBands));
  EXPECT_DOUBLE_EQ(90.0, info->real(g_fidAssetCompressionRate));
  EXPECT_EQ("1440,5", info->text(g_fidOriginalWidth));
  EXPECT_EQ("720,25", info->text(g_fidOriginalHeight));
  EXPECT_EQ("WGS84", info->text(g_fidGeographicDatum));
  EXPECT_EQ("GEODETIC", info->text(g_fidGeographicProjection));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  // The wavelet data after the header change nothing.
  EXPECT_EQ("WGS84", readBytes(ecwFile(tHeader(), std::string(500, '\x7F')))->text(g_fidGeographicDatum));
}

TEST_F(EcwImportTest, ZeroSizesAndRatiosLeaveTheirFieldsUnset) {
  tHeader header;
  header.width = 0;
  header.bands = 0;
  header.ratio = 0;
  CRecordingAssetInformation* info = readHeader(header);
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_DOUBLE_EQ(10.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_FALSE(info->has(g_fidNumberOfBands));
  EXPECT_FALSE(info->has(g_fidAssetCompressionRate));
  const struct {
    u16 ratio;
    double rate;
  } rates[] = {{1, 0.0}, {20, 95.0}, {4, 75.0}};
  for (const auto& c : rates) {
    SCOPED_TRACE(c.ratio);
    header.ratio = c.ratio;
    CRecordingAssetInformation* rated = readHeader(header);
    ASSERT_TRUE(rated->has(g_fidAssetCompressionRate));
    EXPECT_DOUBLE_EQ(c.rate, rated->real(g_fidAssetCompressionRate));
  }
}

TEST_F(EcwImportTest, RealsBecomeDecimalTextsWithACommaAndAtMostFiveDecimals) {
  const double huge = 9223372036854775808.0;  // 2^63
  const struct {
    double value;
    const char* text;  // null: unset
  } cases[] = {
      {12.5, "12,5"},
      {12.05, "12,05"},
      {3.0, "3"},
      {7.000001, "7"},
      {0.25, "0,25"},
      {2.123459, "2,12345"},
      {-120.5, nullptr},
      {0.0, nullptr},
      {huge, nullptr},
      {std::numeric_limits<double>::infinity(), nullptr},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    tHeader header;
    header.first = c.value;
    header.second = c.value;
    CRecordingAssetInformation* info = readHeader(header);
    EXPECT_EQ(c.text != nullptr, info->has(g_fidOriginalWidth));
    EXPECT_EQ(c.text != nullptr, info->has(g_fidOriginalHeight));
    if (c.text) {
      EXPECT_EQ(c.text, info->text(g_fidOriginalWidth));
    }
  }
}

TEST_F(EcwImportTest, NamesTakeAllSixteenBytesOrNone) {
  tHeader header;
  header.datum = "ABCDEFGHIJKLMNOP";
  header.projection = "";
  CRecordingAssetInformation* info = readHeader(header);
  EXPECT_EQ("ABCDEFGHIJKLMNOP", info->text(g_fidGeographicDatum));
  EXPECT_FALSE(info->has(g_fidGeographicProjection));
}

TEST_F(EcwImportTest, OtherFormatsAndCutHeadersSetNothing) {
  const std::string file = ecwFile(tHeader());
  const struct {
    const char* name;
    std::string bytes;
    unsigned index;
  } cases[] = {
      {"format index 1", file, 1},
      {"88 bytes", file.substr(0, 88), 0},
      {"cut in the reals", file.substr(0, 45), 0},
      {"signature and a byte", file.substr(0, 5), 0},
      {"four bytes", file.substr(0, 4), 0},
      {"other signature", "\x65\x02\x01\x03" + file.substr(4), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = readBytes(c.bytes, kcomFailure, c.index);
    EXPECT_TRUE(info->setCalls().empty());
  }
}

TEST_F(EcwImportTest, ThereIsNoPreviewAndNoSetupDialog) {
  CTestFileAsset asset(folder.writeFile("preview.ecw", ecwFile(tHeader())));
  for (const _GUID* type : {&IID_IPixmap, &IID_IUnknown}) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, *type, 0, 0, &out));
  }
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  EXPECT_EQ(1, module->hasSetup());
  int changed = 7;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(0, &changed));
  EXPECT_EQ(7, changed);
}

}  // namespace
