// The Scitex CT filter plug-in created through the component registry by
// class ID, over files built from the format's layout: grey, RGB and CMYK
// with sizes in millimetres and inches, decoded through both pixmap forms
// and compared with ImageMagick's reading of the same files; the number
// texts of the parameter block; the IPTC record of a resource fork; and
// parameter blocks whose numbers cannot describe an image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "upmColorConversion.h"

namespace {

// {30875072-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kScitexImportClass = {0x30875072, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Pads with spaces, which the reader's number parser passes over, so "5" and "+00000000005" mean
// the same. A text longer than the field is cut, which keeps the following fields at their
// offsets.
std::string field(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// The defaults describe an RGB image of 3 x 2 pixels on 4 x 2 inches. Each run is 3 samples and a
// pad, so the lines take 2 x 3 x 4 = 24 bytes, the amount of data many tests below append.
struct tSct {
  u8 units = 1;  // inches
  u16 model = 7;
  std::string height = "+.20000000E+01", width = "+.40000000E+01";
  std::string lines = "+00000000002", pixels = "+00000000003";
};

// The header, then `data`.
std::string sctFile(const tSct& s, const std::string& data) {
  std::string file = std::string(80, ' ') + "CT";
  file.resize(1024, '\0');
  // Models other than 7 and 8 get 4 separations, including the invalid 9 used below.
  const u8 separations = s.model == 8 ? 1 : s.model == 7 ? 3 : 4;
  // The braces make a string from single characters, so zero bytes are kept; the high byte of the
  // model, 0 for the known models, comes first as the format is big-endian.
  file += std::string{char(s.units), char(separations), char(s.model >> 8), char(s.model & 0xFF)};
  file += field(s.height, 14) + field(s.width, 14) + field(s.lines, 12) + field(s.pixels, 12);
  // The parameters end at 1080; zeros fill the gap up to 2048, where the lines start.
  file.resize(2048, '\0');
  return file + data;
}

// Lines of `width` x `height` samples of `channels` runs each, run r of
// line y holding f(y, x, r) and a pad byte when the width is odd.
template <class Sample>
std::string sctLines(unsigned width, unsigned height, unsigned channels, Sample f) {
  std::string out;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned r = 0; r < channels; ++r) {
      for (unsigned x = 0; x < width; ++x) out += char(f(y, x, r));
      // The pad has a value of its own rather than 0, so a reader that took it for a pixel would
      // differ from the expected samples.
      if (width % 2) out += '\x77';
    }
  }
  return out;
}

// A file that cannot be opened gives an empty string, so a failed conversion shows up in the
// comparison that follows.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each helper writes the bytes to a file first, because the filter is handed an asset and not a
// buffer.
class ScitexImportTest : public FilterPlugInTest {
 protected:
  ScitexImportTest() : FilterPlugInTest(SCITEX_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kScitexImportClass) {}

  CRecordingAssetInformation* readImage(const std::string& bytes, tResultCode expected = kcomSuccess,
                                        const std::string& fork = "") {
    CRecordingAssetInformation* info = fresh();
    const std::string path = folder.writeFile("image.sct", bytes);
    if (!fork.empty()) folder.writeFile("image.sct.rsrc", fork);
    CTestFileAsset asset(path);
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, 0, info));
    return info;
  }
  // The preview of `type`: the IPixmap or the IICCPixmap; null when refused.
  void* preview(const std::string& bytes, const _GUID& type, tResultCode expected = kcomSuccess) {
    // The asset goes out of scope on return, but the pixmap keeps the stream and reads its rows
    // later. As every preview uses the same file name, take the pixels of one pixmap before asking
    // for the next.
    CTestFileAsset asset(folder.writeFile("preview.sct", bytes));
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, 0, type, 0, 0, &out));
    return out;
  }
  // Reads from (x0, y0) to the lower right corner. The buffer is sized from the pixmap's own bit
  // count, so grey gets 1 byte a pixel and RGB 3.
  static std::string pixelsOf(IPixmap* pixmap, unsigned x0 = 0, unsigned y0 = 0) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    std::string out(size_t(width - x0) * (height - y0) * bits / 8, '\0');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(x0, y0, width, height, unsigned(out.size()), out.data()));
    return out;
  }
  // ImageMagick's reading of the file as 8-bit samples of `map`.
  std::string magickDecode(const std::string& bytes, const std::string& map) {
    const std::string in = folder.writeFile("magick.sct", bytes), out = folder.path("magick.raw");
    // Writing to a raw format such as "gray:" or "cmyk:" gives bare samples without a header,
    // which can be compared byte for byte.
    EXPECT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " sct:" + in + " -depth 8 " + map + ":" + out +
                              " 2>/dev/null")
                                 .c_str()));
    return fileBytes(out);
  }
};

TEST_F(ScitexImportTest, GreyRgbAndCmykSamplesMatchImageMagicksReading) {
  // Row, column and run have different factors, so mixing them up changes the result: the first
  // pixel is 3 in run 0 and 74 in run 1. The mask lets larger sums wrap into a byte.
  const auto sample = [](unsigned y, unsigned x, unsigned r) { return (y * 53 + x * 29 + r * 71 + 3) & 0xFF; };
  // The odd width puts a pad byte after every run.
  const unsigned width = 7, height = 5;
  tSct grey, rgb, cmyk;
  grey.model = 8;
  cmyk.model = 15;
  for (tSct* s : {&grey, &rgb, &cmyk}) {
    s->lines = "5";
    s->pixels = "7";
  }
  const std::string greyFile = sctFile(grey, sctLines(width, height, 1, sample));
  const std::string rgbFile = sctFile(rgb, sctLines(width, height, 3, sample));
  const std::string cmykFile = sctFile(cmyk, sctLines(width, height, 4, sample));

  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview(greyFile, IID_IPixmap)));
  // The preview arrives with a reference and the smart pointer takes another, so one is given
  // back. The same step follows each preview kept in this way.
  pixmap->Release();
  // Stored grey is complemented; ImageMagick reads it as brightness.
  std::string expected;
  for (char v : magickDecode(greyFile, "gray")) expected += char(~u8(v));
  EXPECT_EQ(expected, pixelsOf(pixmap));

  pixmap = static_cast<IPixmap*>(preview(rgbFile, IID_IPixmap));
  pixmap->Release();
  EXPECT_EQ(magickDecode(rgbFile, "rgb"), pixelsOf(pixmap));

  // Ink values: the complements of the stored bytes, as ImageMagick reads
  // them too.
  CInterfacePtr<IUnknown> managed(static_cast<IUnknown*>(preview(cmykFile, IID_IColorSyncPixmap)));
  managed->Release();
  CInterfacePtr<IICCPixmap> icc;
  // The preview for IID_IColorSyncPixmap is asked for its IICCPixmap, the form that gives the inks
  // unconverted.
  ASSERT_EQ(kcomSuccess, managed->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  unsigned bits = 0, w = 0, h = 0;
  tICCColorSpace space = 0;
  ASSERT_EQ(kcomSuccess, icc->getInfo(&bits, &w, &h, &space));
  EXPECT_EQ(32u, bits);
  EXPECT_EQ(10u, space);
  std::string inks(size_t(w) * h * 4, '\0');
  ASSERT_EQ(kcomSuccess, icc->getPixelsInRect(0, 0, w, h, unsigned(inks.size()), inks.data()));
  EXPECT_EQ(magickDecode(cmykFile, "cmyk"), inks);
  // A check that does not rest on ImageMagick: the first stored byte is 3, so the ink must be 252.
  EXPECT_EQ(char(~u8(sample(0, 0, 0))), inks[0]);
  // Starts at 5 so that the test sees whether the call really writes the 0.
  unsigned size = 5;
  EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
  EXPECT_EQ(0u, size);
  const unsigned char* profile = nullptr;
  EXPECT_EQ(kcomNotImplemented, icc->getProfileDataPtr(&profile));
  EXPECT_EQ(kcomNotImplemented, icc->getProfileData(inks.data(), 4));
  EXPECT_EQ(kcomNotImplemented, icc->releaseProfileDataPtr());

  // Through IPixmap the inks become RGB by the base library's conversion.
  pixmap = static_cast<IPixmap*>(preview(cmykFile, IID_IPixmap));
  pixmap->Release();
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &w, &h));
  EXPECT_EQ(24u, bits);
  // The expected RGB is made from the inks checked above, so this part tests the path through
  // IPixmap and not the conversion itself.
  std::string converted;
  for (size_t i = 0; i < inks.size(); i += 4) {
    char rgbPixel[3];
    colorConvertPixelToRGB(kupmModelCMYK, &inks[i], rgbPixel);
    converted.append(rgbPixel, 3);
  }
  EXPECT_EQ(converted, pixelsOf(pixmap));
  // A rectangle inside reads the same columns of its lines.
  EXPECT_EQ(converted.substr((2 * 7 + 3) * 3, 3), pixelsOf(pixmap, 3, 2).substr(0, 3));
}

TEST_F(ScitexImportTest, FieldsComeFromTheParameterBlock) {
  const struct {
    const char* name;
    tSct sct;
    double width, height, horizontal;
    int mode, model;
  } cases[] = {
      {"RGB in inches", tSct(), 4.0, 2.0, 3 / 4.0, 2, 1},
      {"grey in millimetres", [] {
         tSct s;
         // 254 and 127 millimetres are 10 and 5 inches; 3 pixels over 10 inches give the
         // resolution 0.3.
         s.units = 0;
         s.model = 8;
         s.width = "254";
         s.height = "127";
         return s;
       }(), 10.0, 5.0, 0.3, 1, 0},
      {"CMYK", [] {
         tSct s;
         s.model = 15;
         return s;
       }(), 4.0, 2.0, 0.75, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned channels = c.sct.model == 8 ? 1 : c.sct.model == 7 ? 3 : 4;
    // Two lines, each with a run of 4 bytes per channel: 3 samples rounded up to even.
    CRecordingAssetInformation* info = readImage(sctFile(c.sct, std::string(2 * 4 * channels, '\0')));
    EXPECT_EQ("Scitex CT Image", info->text(g_fidFileFormat));
    EXPECT_EQ("image/sct", info->text(g_fidFormatIdentifier));
    EXPECT_DOUBLE_EQ(c.width, info->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(c.height, info->real(g_fidHeight));
    EXPECT_DOUBLE_EQ(c.horizontal, info->real(g_fidHorizontalResolution));
    EXPECT_EQ(c.mode, info->integer(g_fidColorMode));
    EXPECT_EQ(c.model, info->integer(g_fidColorModel));
    EXPECT_TRUE(info->pixmap(g_fidThumbnail));
  }
}

TEST_F(ScitexImportTest, OddWidthsPadEachRunAndStoredGreyIsComplemented) {
  tSct s;
  s.model = 8;
  s.pixels = "101";
  s.lines = "2";
  // Line 0: 101 samples of 255 and a pad; line 1 starts at byte 102.
  const std::string data = std::string(101, '\xFF') + '\x00' + std::string(101, '\x10') + '\x00';
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview(sctFile(s, data), IID_IPixmap)));
  pixmap->Release();
  const std::string pixels = pixelsOf(pixmap);
  // 2 x 101 pixels: the two pad bytes must not appear.
  ASSERT_EQ(202u, pixels.size());
  EXPECT_EQ('\x00', pixels[0]);
  EXPECT_EQ('\xEF', pixels[101]);
  EXPECT_EQ('\xEF', pixels[201]);
}

TEST_F(ScitexImportTest, NumberTextsTakeSignsDecimalsAndExponents) {
  // "2.5e-1" runs as 25 with one decimal, 2.5, then divided by 10. The refused texts fail in
  // different places: "1e2e3" in the parser for its second "e", "" and "abc" as width 0, "12-" as
  // a negative width and "1E999999999" as infinity.
  const struct {
    const char* text;
    double inches;  // 0: the reader does not initialise
  } cases[] = {
      {"1.5E2", 150}, {"+.15000000E+03", 150}, {"  42  ", 42}, {"2.5e-1", 0.25},
      {"12-", 0},     {"1e2e3", 0},            {"", 0},        {"abc", 0},
      {"1E999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tSct s;
    s.width = c.text;
    CRecordingAssetInformation* info = readImage(sctFile(s, std::string(24, '\0')));
    // The format name is set even for refused numbers, since the "CT" mark is intact.
    EXPECT_EQ("Scitex CT Image", info->text(g_fidFileFormat));
    EXPECT_EQ(c.inches != 0, info->has(g_fidWidth));
    if (c.inches != 0) {
      EXPECT_DOUBLE_EQ(c.inches, info->real(g_fidWidth));
    }
  }
  // "12-" is -12: a negative width; as a count of lines it is none either.
  tSct negativeLines;
  negativeLines.lines = "12-";
  EXPECT_FALSE(readImage(sctFile(negativeLines, std::string(24, '\0')))->has(g_fidWidth));
}

TEST_F(ScitexImportTest, TheForkIptcIsReadWhetherOrNotTheImageIs) {
  // The length 5 is given because the text holds a zero byte, at which a plain C string would end.
  // The last two of the five bytes are the length of "Caption", 7.
  const std::string kIPTC = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC}});
  tSct unknown;
  // With an unknown model the reader does not initialise, so this file shows that the IPTC step
  // runs without it.
  unknown.model = 9;
  for (const std::string& file : {sctFile(tSct(), std::string(24, '\0')), sctFile(unknown, std::string(24, '\0'))}) {
    // The host goes on collecting calls over both files, so the test compares with the count
    // before each one.
    const size_t before = host.iptc().calls().size();
    CRecordingAssetInformation* info = readImage(file, kcomSuccess, fork);
    EXPECT_EQ("Scitex CT Image", info->text(g_fidFileFormat));
    const auto calls = host.iptc().calls();
    ASSERT_EQ(before + 1, calls.size());
    // The sub-filter sees four more bytes in front of the record than the fork was built with.
    EXPECT_EQ(std::string("\x1C\x01\x3C\x00", 4) + kIPTC, calls.back().data);
  }
}

TEST_F(ScitexImportTest, ParametersThatDescribeNoImageLeaveTheReaderUninitialised) {
  const auto with = [](auto change) {
    tSct s;
    change(s);
    return sctFile(s, std::string(24, '\0'));
  };
  // 2048 bytes of header and 24 of lines: 2072 in all, the size that the cut and changed cases
  // start from.
  const std::string good = sctFile(tSct(), std::string(24, '\0'));
  // The first two cases spoil the mark: 82 bytes is one short of the minimum, and "CX" replaces
  // "CT". The cut at 1070 keeps the mark but ends inside the parameter block, which runs to 1080.
  // With 1000 pixels the first line alone needs 3000 bytes, more than the 24 present.
  const struct {
    const char* name;
    std::string file;
    tResultCode read;
  } cases[] = {
      {"82 bytes", good.substr(0, 82), kcomFailure},
      {"no CT", "XX" + good.substr(2, 78) + "CX" + good.substr(82), kcomFailure},
      {"cut parameter block", good.substr(0, 1070), kcomSuccess},
      {"colour model 9", with([](tSct& s) { s.model = 9; }), kcomSuccess},
      {"no lines", with([](tSct& s) { s.lines = "0"; }), kcomSuccess},
      {"no pixels", with([](tSct& s) { s.pixels = ""; }), kcomSuccess},
      {"negative pixels", with([](tSct& s) { s.pixels = "-5"; }), kcomSuccess},
      {"enormous lines", with([](tSct& s) { s.lines = "9E99"; }), kcomSuccess},
      {"pixels not a number", with([](tSct& s) { s.pixels = "x"; }), kcomSuccess},
      {"zero height", with([](tSct& s) { s.height = "0"; }), kcomSuccess},
      {"first line past the end", with([](tSct& s) { s.pixels = "1000"; }), kcomSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = readImage(c.file, c.read);
    // Only the file format tells a refused file from one with unusable parameters; size and colour
    // mode are missing in both.
    EXPECT_EQ(c.read == kcomSuccess, info->has(g_fidFileFormat));
    EXPECT_FALSE(info->has(g_fidWidth));
    EXPECT_FALSE(info->has(g_fidColorMode));
    // The preview is refused in all these cases, also where reading the information succeeded.
    preview(c.file, IID_IPixmap, kcomFailure);
  }
  // Lines past the end of the file fail their rectangle, not the reader.
  tSct tall;
  tall.lines = "1000";
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview(sctFile(tall, std::string(24, '\0')), IID_IPixmap)));
  pixmap->Release();
  std::string row(9, '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 1, 3, 2, 9, row.data()));
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 2, 3, 3, 9, row.data()));
  // The null asset and null result pointer show that the type is turned down before either is
  // used.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(nullptr, 0, IID_IUnknown, 0, 0, nullptr));
}

}  // namespace
