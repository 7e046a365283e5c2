// The watermark parameters: the parameter string read into settings and
// refused items, the written form, and the pack forms with the embedded
// image and font.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "TestErrors.h"
#include "WatermarkParameters.h"
#include "ZlibBlocks.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// EXPECT is used instead of ASSERT in these helpers because ASSERT can't be used in a function
// that returns a value. A failure is recorded and the caller still gets whatever text there is.
std::string written(const watermark::CParameters& parameters) {
  CXString text;
  EXPECT_EQ(1, parameters.getAsString(&text));
  return text.getUTF8String();
}

CInterfacePtr<IPack> newPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Gives a second interface on the same pack, so what a test puts through IPack is what CParameters
// reads through IPackSDK.
CInterfacePtr<IPackSDK> sdkOf(IPack* pack) {
  CInterfacePtr<IPackSDK> sdk;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  return sdk;
}

// `result` is the expected return of initFromString and also settles the expected error: 1 goes
// with error 0, and 0 goes with 51012. `check` may be null when only the refusal matters.
struct tReadCase {
  const char* text;
  int result;
  std::function<void(const watermark::CParameters&)> check;
};

}  // namespace

TEST(WatermarkParameters, ReadsItemsIntoSettings) {
  // The rows also pin down that keys match in either case (vwmthpos, VWMTVPOS) and that colour
  // channels are clamped rather than refused: 300 becomes 0xFF, -5 becomes 0 and 16 stays 0x10,
  // which gives 0xFF0010. The long-edge and enlarge-only items set their own flag bits even when
  // VWMIscale is absent.
  const tReadCase cases[] = {
      {"", 1,
       [](const watermark::CParameters& p) {
         // A position is one number on a 3 x 3 grid, row x 3 + column. So 4 is the centre (1 x 3 +
         // 1) and 8 is the bottom right (2 x 3 + 2).
         EXPECT_EQ(4u, p.m_imagePosition);
         EXPECT_EQ(8u, p.m_textPosition);
         EXPECT_EQ(100u, p.m_imageOpacity);
         EXPECT_EQ("Times New Roman", p.m_font.getName().getUTF8String());
         EXPECT_EQ(9u, p.m_font.getSize());
       }},
      // Top right; the text keeps the bottom right.
      {"VWMIhpos=2 VWMIvpos=0", 1,
       [](const watermark::CParameters& p) {
         EXPECT_EQ(2u, p.m_imagePosition);
         EXPECT_EQ(8u, p.m_textPosition);
       }},
      {"vwmthpos=0 VWMTVPOS=1", 1, [](const watermark::CParameters& p) { EXPECT_EQ(3u, p.m_textPosition); }},
      {"VWMTfontcolorred=300 VWMTfontcolorgreen=-5 VWMTfontcolorblue=16", 1,
       [](const watermark::CParameters& p) { EXPECT_EQ(0xFF0010u, p.m_font.getColor()); }},
      // Channels are OR-ed in.
      {"VWMTfontcolorblue=1 VWMTfontcolorblue=2", 1, [](const watermark::CParameters& p) { EXPECT_EQ(3u, p.m_font.getColor()); }},
      {"VWMIscale=TRUE", 1, [](const watermark::CParameters& p) { EXPECT_EQ(watermark::kScaleImage, p.m_scaleFlags); }},
      {"VWMIlongedge=0 VWMIupscaleonly=1", 1,
       [](const watermark::CParameters& p) { EXPECT_EQ(watermark::kScaleShortEdge | watermark::kScaleEnlargeOnly, p.m_scaleFlags); }},
      {"VWMIlongedge=1", 1, [](const watermark::CParameters& p) { EXPECT_EQ(0u, p.m_scaleFlags); }},
      {"VWMTfontbold=1 VWMTfontitalic=2 VWMTfontunderline=0", 1,
       [](const watermark::CParameters& p) { EXPECT_EQ(CTextFont::kBold | CTextFont::kItalic, p.m_font.getStyle()); }},
      {"VWMTcontent=\"[AUTHOR] at {DE89C0C1-0C5F-11D2-A7EF-0000C000CDD3}\" VWMTenable=1", 1,
       [](const watermark::CParameters& p) {
         // Inside quotes the blank belongs to the value, and the bracket and brace tokens stay as
         // written. Reading the string doesn't expand them.
         EXPECT_EQ("[AUTHOR] at {DE89C0C1-0C5F-11D2-A7EF-0000C000CDD3}", p.m_textContent.getUTF8String());
         EXPECT_EQ(1, p.m_textEnabled);
       }},
      {"VWMTcontent=two words", 1, [](const watermark::CParameters& p) { EXPECT_EQ("two", p.m_textContent.getUTF8String()); }},
      // An unclosed quote runs to the end.
      {"VWMTfontface=\"DejaVu Sans", 1,
       [](const watermark::CParameters& p) { EXPECT_EQ("DejaVu Sans", p.m_font.getName().getUTF8String()); }},
      {"Unknown=1\tProcessID=job-7", 1, [](const watermark::CParameters& p) { EXPECT_EQ("job-7", p.m_processID.getUTF8String()); }},
      // Refusals: the rest still applies, the positions, colour and style
      // keep their defaults.
      {"VWMIopacity=101 VWMIhpos=0 VWMTfontcolorred=9 VWMTopacity=30", 0,
       [](const watermark::CParameters& p) {
         // The refused 101 leaves the default of 100, while the valid item that follows it in the
         // string is still applied.
         EXPECT_EQ(100u, p.m_imageOpacity);
         EXPECT_EQ(30u, p.m_textOpacity);
         // VWMIhpos=0 is valid by itself and would give 1 x 3 + 0 = 3. It stays at 4 because
         // another item in the same string was refused, and the red value 9 is dropped in the same
         // way.
         EXPECT_EQ(4u, p.m_imagePosition);
         EXPECT_EQ(0u, p.m_font.getColor());
       }},
      {"VWMTfontbold=TRUE", 0, [](const watermark::CParameters& p) { EXPECT_EQ(0u, p.m_font.getStyle()); }},
      {"VWMIvpos=3", 0, nullptr},
      {"VWMTopacity=x", 0, nullptr},
      {"VWMTfontheight=0", 0, nullptr},
      {"VWMTfontheight=100000", 0, nullptr},
      {"VWMTfontheight=40", 1, [](const watermark::CParameters& p) { EXPECT_EQ(40u, p.m_font.getSize()); }},
  };
  for (const tReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets a new object, since most checks compare against defaults. Reading a string
    // needs no asset-store manager, so null will do.
    watermark::CParameters parameters(nullptr);
    // Clears any error left by an earlier case, so the number taken below belongs to this string
    // alone.
    uerResetError();
    EXPECT_EQ(c.result, parameters.initFromString(CXString(c.text)));
    EXPECT_EQ(c.result ? 0u : 51012u, takeError());
    // Calling an empty std::function throws, so the rows with nullptr must be skipped here.
    if (c.check) c.check(parameters);
  }
}

TEST(WatermarkParameters, RefusalsNameTheirKey) {
  watermark::CParameters parameters(nullptr);
  uerResetError();
  EXPECT_EQ(0, parameters.initFromString(CXString("VWMIopacity=101")));
  // The parameter is the bare key, without the refused value.
  EXPECT_EQ("VWMIopacity", pendingErrorParam());
}

TEST(WatermarkParameters, WrittenFormListsTheEnabledParts) {
  watermark::CParameters parameters(nullptr);
  // Settings are written only for enabled parts, so a new object gives an empty text although its
  // settings have defaults.
  EXPECT_EQ("", written(parameters));
  parameters.m_processID = CXString("job-7");
  EXPECT_EQ("ProcessID=job-7", written(parameters));
  // Reading a string starts over: the process ID job-7 set above is missing from the text expected
  // below. The doubled backslash puts a backslash and an n into the content, not a line break.
  ASSERT_EQ(1, parameters.initFromString(CXString(
                   "VWMIenable=1 VWMIimgfile=\"/a b.png\" VWMIopacity=40 VWMIhpos=2 VWMIvpos=1 VWMIscale=1 "
                   "VWMIlongedge=0 VWMTenable=1 VWMTcontent=\"[AUTHOR]\\n(c)\" VWMTfontcolorgreen=128 "
                   "VWMTfontheight=20 VWMTfontunderline=1 VWMTfontface=\"DejaVu Sans\" VWMTfitimagesize=1")));
  const std::string text = written(parameters);
  // An enabled part is written in full, including items the input left out, such as
  // VWMIupscaleonly=0 and VWMTopacity=100. The stored position 8 is split again into column 2 and
  // row 2, and the colour into its three channels.
  EXPECT_EQ(
      "VWMIenable=1 VWMIimgfile=\"/a b.png\" VWMIopacity=40 VWMIhpos=2 VWMIvpos=1 VWMIscale=1 VWMIlongedge=0 "
      "VWMIupscaleonly=0 VWMTenable=1 VWMTcontent=\"[AUTHOR]\\n(c)\" VWMTopacity=100 VWMThpos=2 VWMTvpos=2 "
      "VWMTfontcolorred=0 VWMTfontcolorgreen=128 VWMTfontcolorblue=0 VWMTfontheight=20 VWMTfontbold=0 "
      "VWMTfontitalic=0 VWMTfontunderline=1 VWMTfontface=\"DejaVu Sans\" VWMTfitimagesize=1",
      text);
  // Reading the written form into a new object and writing it again must give the same text, so
  // neither direction may lose or change an item.
  watermark::CParameters again(nullptr);
  ASSERT_EQ(1, again.initFromString(CXString(text.c_str())));
  EXPECT_EQ(text, written(again));
}

TEST(WatermarkParameters, PackFormKeepsTheSettings) {
  watermark::CParameters parameters(nullptr);
  ASSERT_EQ(1, parameters.initFromString(CXString(
                   "VWMIenable=1 VWMIimgfile=/marks/a.png VWMIopacity=40 VWMIhpos=0 VWMIvpos=2 VWMIupscaleonly=1 "
                   "VWMTenable=1 VWMTcontent=\"(c) [AUTHOR]\" VWMTopacity=70 VWMThpos=1 VWMTvpos=0 "
                   "VWMTfontcolorred=255 VWMTfontheight=30 VWMTfontitalic=1 VWMTfontface=Serif VWMTfitimagesize=1 "
                   "ProcessID=never-stored")));
  const CInterfacePtr<IPack> pack = newPack();
  // With 0 as the first argument the image is kept as a path, so /marks/a.png need not exist. The
  // stamper's embedding test passes 1 instead.
  ASSERT_EQ(1, parameters.saveToIPackSDK(0, sdkOf(pack)));
  watermark::CParameters read(nullptr, sdkOf(pack));
  // The process ID is written last, so cutting the text at " ProcessID" leaves just the settings a
  // pack is expected to keep.
  EXPECT_EQ(written(parameters).substr(0, written(parameters).find(" ProcessID")), written(read));
  EXPECT_TRUE(read.m_processID.isEmpty());
  // Column 0 and row 2 give 2 x 3 + 0 = 6. For the text, column 1 and row 0 give 1.
  EXPECT_EQ(6u, read.m_imagePosition);
  EXPECT_EQ(1u, read.m_textPosition);

  // A missing pack leaves the defaults.
  watermark::CParameters none(nullptr, nullptr);
  EXPECT_EQ("", written(none));
}

TEST(WatermarkParameters, FontComesFromTheFirstFontPackAndItsData) {
  const CInterfacePtr<IPack> pack = newPack();
  const CInterfacePtr<IPack> font = newPack();
  // The size, style and name differ from the defaults (9, 0 and Times New Roman), so a font pack
  // that was ignored would show.
  ASSERT_EQ(kcomSuccess, font->putLong("FSiz"_4cc, 17));
  ASSERT_EQ(kcomSuccess, font->putLong("FSty"_4cc, 2));
  ASSERT_EQ(kcomSuccess, font->putString("FNam"_4cc, CXString("Mac Face")));
  ASSERT_EQ(kcomSuccess, pack->putPack("MACF"_4cc, font));
  const std::vector<u8> data = {'t', 'r', 'u', 'e', 0, 1, 2, 3};
  std::vector<u8> compressed;
  // The pack holds the font data deflated, while getData is expected to give back the inflated
  // bytes.
  ASSERT_TRUE(deflateBlock(data.data(), data.size(), &compressed));
  ASSERT_EQ(kcomSuccess, pack->putByteArray("FDat"_4cc, compressed.data(), unsigned(compressed.size())));
  watermark::CParameters read(nullptr, sdkOf(pack));
  EXPECT_EQ(17u, read.m_font.getSize());
  EXPECT_EQ(2u, read.m_font.getStyle());
  EXPECT_EQ("Mac Face", read.m_font.getName().getUTF8String());
  EXPECT_EQ(data, read.m_font.getData());

  // Damaged font data is left out.
  const CInterfacePtr<IPack> damaged = newPack();
  ASSERT_EQ(kcomSuccess, damaged->putByteArray("FDat"_4cc, compressed.data(), unsigned(compressed.size() / 2)));
  // Half of a deflated block can't be inflated to its end. The parameters are still made, just
  // with empty font data.
  EXPECT_TRUE(watermark::CParameters(nullptr, sdkOf(damaged)).m_font.getData().empty());
}

TEST(WatermarkParameters, EmbeddedImageBecomesAPixmap) {
  // Rows are packed without padding: 2 pixels x 3 bytes x 2 rows = 12 bytes.
  const std::vector<u8> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2, 24 bits
  std::vector<u8> compressed;
  ASSERT_TRUE(deflateBlock(rows.data(), rows.size(), &compressed));
  struct tCase {
    const char* name;
    int compression;
    std::vector<u8> data;
    int width;
    bool made;
  };
  // The refused rows each break one condition: raw data of 11 bytes where 12 are needed, a
  // deflated block cut to 4 bytes, a compression number other than 0 or 1, and a width of 0.
  const tCase cases[] = {
      {"raw", 0, rows, 2, true},
      {"deflated", 1, compressed, 2, true},
      {"raw too short", 0, std::vector<u8>(rows.begin(), rows.end() - 1), 2, false},
      {"deflated cut", 1, std::vector<u8>(compressed.begin(), compressed.begin() + 4), 2, false},
      {"unknown compression", 2, rows, 2, false},
      {"no width", 0, rows, 0, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CInterfacePtr<IPack> image = newPack();
    ASSERT_EQ(kcomSuccess, image->putLong("IWdt"_4cc, c.width));
    ASSERT_EQ(kcomSuccess, image->putLong("IHgt"_4cc, 2));
    ASSERT_EQ(kcomSuccess, image->putLong("IDpt"_4cc, 24));
    ASSERT_EQ(kcomSuccess, image->putLong("ICmp"_4cc, c.compression));
    std::vector<u8> data = c.data;
    ASSERT_EQ(kcomSuccess, image->putByteArray("IDat"_4cc, data.data(), unsigned(data.size())));
    const CInterfacePtr<IPack> pack = newPack();
    ASSERT_EQ(kcomSuccess, pack->putPack("WImg"_4cc, image));
    const watermark::CParameters read(nullptr, sdkOf(pack));
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(c.made ? 1 : 0, read.getImagePixmap(&pixmap));
    // A refused image leaves no pixmap to read from.
    if (!c.made) continue;
    std::vector<u8> pixels(12);
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 2, 2, unsigned(pixels.size()), pixels.data()));
    EXPECT_EQ(rows, pixels);
  }
  // Without an embedded image there is none.
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(0, watermark::CParameters(nullptr).getImagePixmap(&pixmap));
}
