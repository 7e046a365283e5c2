// The chunk scan of the PNG filter (PNGInfo.h) over files the tests build:
// the header and resolution chunks, the texts in their three chunk forms,
// the ICC profile name, the XMP chunk, and what damaged or oversized chunks
// do to the scan.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "ICCProfileBuilder.h"
#include "IDataStream.h"
#include "JpegTestDoubles.h"
#include "PNGInfo.h"
#include "PngTestFiles.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace {

using namespace png_files;

// The components module is registered before each test, and a failed registration ends the test
// there. The text decoding test at the end of the file needs no registration and so does without
// this class.
class PngInfoScan : public ::testing::Test {
 protected:
  void SetUp() override {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
  }

  // The scan's answer over `bytes`.
  static int scan(const std::string& bytes, CPNGInfo* info) {
    // This reference to the stream ends with the call. What the tests read from `info` afterwards,
    // the XMP data included, must not depend on the caller keeping the stream.
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, JpegAsset::streamOf(bytes, &stream));
    return pngGetInfo(stream, info);
  }
};

std::string utf8(const CXString& text) { return text.getUTF8String(); }

TEST_F(PngInfoScan, HeaderAndResolutionChunks) {
  // Grey below 8 bits gives mode 0, grey at 8 bits mode 1 and the rest 2, which is also the value
  // without a usable header. Resolution is settled per axis: a zero or an unknown unit leaves 72.
  // After an MHDR, later headers change neither size nor mode: the grey IHDR behind it would
  // otherwise give 4 by 3 and mode 1. An IHDR of 4 bytes is passed over without failing the scan.
  const struct {
    const char* name;
    std::string bytes;
    u32 width, height, colorMode;
    double horizontal, vertical;
  } cases[] = {
      {"grey 1 bit", file(kPNGSignature, {IHDR(3, 2, 1, 0)}), 3, 2, 0, 72, 72},
      {"grey 8 bits", file(kPNGSignature, {IHDR(3, 2, 8, 0)}), 3, 2, 1, 72, 72},
      {"grey and alpha 2 bits", file(kPNGSignature, {IHDR(3, 2, 2, 4)}), 3, 2, 0, 72, 72},
      {"grey and alpha 8 bits", file(kPNGSignature, {IHDR(3, 2, 8, 4)}), 3, 2, 1, 72, 72},
      {"RGB", file(kPNGSignature, {IHDR(3, 2, 8, 2)}), 3, 2, 2, 72, 72},
      {"palette", file(kPNGSignature, {IHDR(3, 2, 8, 3)}), 3, 2, 2, 72, 72},
      {"RGBA", file(kPNGSignature, {IHDR(3, 2, 8, 6)}), 3, 2, 2, 72, 72},
      {"per metre", file(kPNGSignature, {IHDR(1, 1, 8, 2), pHYs(2835, 5670, 1)}), 1, 1, 2, 72.009, 144.018},
      {"a zero value", file(kPNGSignature, {IHDR(1, 1, 8, 2), pHYs(0, 5670, 1)}), 1, 1, 2, 72, 144.018},
      {"unit 0", file(kPNGSignature, {IHDR(1, 1, 8, 2), pHYs(2835, 5670, 0)}), 1, 1, 2, 72, 72},
      {"MHDR fixes the size", file(kMNGSignature, {MHDR(40, 30), IHDR(4, 3, 8, 0), MHDR(9, 9), JHDR(5, 5)}), 40,
       30, 2, 72, 72},
      {"JHDR", file(kJNGSignature, {JHDR(17, 11)}), 17, 11, 2, 72, 72},
      {"a short IHDR", file(kPNGSignature, {chunk("IHDR", u32be(5))}), 0, 0, 2, 72, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPNGInfo info;
    ASSERT_EQ(1, scan(c.bytes, &info));
    EXPECT_EQ(c.width, info.m_width);
    EXPECT_EQ(c.height, info.m_height);
    EXPECT_EQ(c.colorMode, info.m_colorMode);
    EXPECT_NEAR(c.horizontal, info.m_horizontalResolution, 0.001);
    EXPECT_NEAR(c.vertical, info.m_verticalResolution, 0.001);
  }
}

TEST_F(PngInfoScan, TextChunksFillTheirKeywords) {
  // One character above the cap, the smallest text that must be dropped.
  const std::string overlong = std::string(kMaxInflatedText + 1, 'x');
  // Strings with zeros inside carry their length, as a plain literal would end at the first zero:
  // "Title", a zero and "t" make 7. In the iTXt case the 11 bytes are the keyword and its zero,
  // flag 2, method 0, two empty strings and "t"; a flag other than 0 or 1 is not read. Each text
  // that can't be read stays empty while the scan still answers 1.
  const struct {
    const char* name;
    std::vector<std::string> chunks;
    tPngText text;
    std::string expected;  // UTF-8
  } cases[] = {
      {"keyword case ignored", {tEXt("TITLE", "Harbour")}, kPngTitle, "Harbour"},
      {"Latin-1", {tEXt("Copyright", "\xA9 Caf\xE9")}, kPngCopyright, "\xC2\xA9 Caf\xC3\xA9"},
      {"zTXt line feeds", {zTXt("Comment", "one\ntwo\n")}, kPngComment, "one\rtwo\r"},
      {"iTXt UTF-8", {iTXt("Author", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m")}, kPngAuthor,
       "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"},
      {"compressed iTXt", {iTXt("Description", "L\xC3\xA9gende\nzwei", true)}, kPngDescription,
       "L\xC3\xA9gende\rzwei"},
      {"a later chunk wins", {tEXt("Software", "first"), zTXt("software", "second")}, kPngSoftware, "second"},
      {"Creation Time", {tEXt("Creation Time", "2001-02-03")}, kPngCreationTime, "2001-02-03"},
      {"Disclaimer", {tEXt("Disclaimer", "d")}, kPngDisclaimer, "d"},
      {"Warning", {tEXt("Warning", "w")}, kPngWarning, "w"},
      {"Source", {tEXt("Source", "s")}, kPngSource, "s"},
      {"HELIOS ICCref", {tEXt("HELIOS ICCref", "ref")}, kPngHeliosICCref, "ref"},
      {"HELIOS RefID", {tEXt("HELIOS RefID", "id")}, kPngHeliosRefID, "id"},
      {"CRCs are not checked", {chunk("tEXt", std::string("Title\0t", 7), false)}, kPngTitle, "t"},
      {"unknown zTXt method", {chunk("zTXt", std::string("Title\0\1", 7) + deflated("x"))}, kPngTitle, ""},
      {"damaged zlib data", {chunk("zTXt", std::string("Title\0\0", 7) + "garbage")}, kPngTitle, ""},
      {"unknown iTXt compression", {chunk("iTXt", std::string("Title\0\2\0\0\0t", 11))}, kPngTitle, ""},
      {"no keyword end", {chunk("tEXt", "Title")}, kPngTitle, ""},
      {"inflated past the cap", {zTXt("Title", overlong), tEXt("Author", "kept")}, kPngTitle, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPNGInfo info;
    ASSERT_EQ(1, scan(file(kPNGSignature, c.chunks), &info));
    EXPECT_EQ(c.expected, utf8(info.m_texts[c.text]));
  }
  // The last case again, since the loop looks only at the title: the author in the chunk behind it
  // must have been read too.
  CPNGInfo info;
  ASSERT_EQ(1, scan(file(kPNGSignature, {zTXt("Title", overlong), tEXt("Author", "kept")}), &info));
  EXPECT_EQ("kept", utf8(info.m_texts[kPngAuthor])) << "the scan goes on after a dropped text";
}

TEST_F(PngInfoScan, ICCProfileNameFromTheProfileElseFromTheChunk) {
  const std::string named = icc_builder::profile(4, {{"desc", icc_builder::descTag("Wide Gamut", u"")}});
  const std::string unnamed = icc_builder::profile(4, {});
  // The chunk's name is the fallback whenever the profile gives none: it has no description, its
  // method is unknown, its data does not inflate, or it inflates past the cap. That name is
  // Latin-1, so the byte E9 becomes C3 A9 in UTF-8.
  const struct {
    const char* name;
    std::string chunk;
    std::string expected;
  } cases[] = {
      {"named profile", iCCP("chunk name", named), "Wide Gamut"},
      {"unnamed profile", iCCP("Caf\xE9 RGB", unnamed), "Caf\xC3\xA9 RGB"},
      {"other method", chunk("iCCP", std::string("own\0\1", 5) + deflated(named)), "own"},
      {"damaged data", chunk("iCCP", std::string("own\0\0", 5) + "xx"), "own"},
      {"inflated past the cap", iCCP("big", std::string(kMaxInflatedProfile + 1, '\0')), "big"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPNGInfo info;
    ASSERT_EQ(1, scan(file(kPNGSignature, {IHDR(1, 1, 8, 2), c.chunk}), &info));
    EXPECT_EQ(c.expected, utf8(info.m_iccProfileName));
  }
}

TEST_F(PngInfoScan, XMPChunkAndFirstImageData) {
  const std::string packet = "<x:xmpmeta>\n\xC3\xA9</x:xmpmeta>";
  const std::string header = IHDR(2, 2, 8, 2);
  // The image data is no valid zlib stream, which does not matter here: the scan notes where the
  // first IDAT lies and does not decode it.
  const std::string idat = chunk("IDAT", "abc");
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    const std::string xmp = iTXt("XML:com.adobe.xmp", packet, compressed);
    const std::string bytes = file(kPNGSignature, {header, xmp, idat, chunk("IDAT", "d"), chunk("IEND", "")});
    CPNGInfo info;
    ASSERT_EQ(1, scan(bytes, &info));
    u64 offset = 0;
    u32 length = 0;
    ASSERT_EQ(1, info.getXMPChunkInfo(&offset, &length));
    // The offset is that of the chunk's length field: 8 bytes of signature and 25 of IHDR chunk
    // make 33. The length counts the data alone, without the 12 bytes of length, type and CRC.
    // placeChunk adds those 12 again to replace the whole chunk.
    EXPECT_EQ(8u + header.size(), offset);
    EXPECT_EQ(xmp.size() - 12, length);
    if (compressed) {
      // A compressed packet is located but not handed out, so getXMPData can be null although
      // getXMPChunkInfo finds a chunk. Callers have to test the two separately.
      EXPECT_EQ(nullptr, info.getXMPData());
    } else {
      ASSERT_EQ(packet.size(), info.getXMPDataSize());
      EXPECT_EQ(packet, std::string(static_cast<const char*>(info.getXMPData()), packet.size()));
    }
    // The first of the two IDAT chunks counts. A new XMP chunk is inserted at this offset, so it
    // must be the start of the chunk and not of its data.
    ASSERT_EQ(1, info.getFirstImageDataChunkOffset(&offset));
    EXPECT_EQ(8u + header.size() + xmp.size(), offset);
  }
  CPNGInfo none;
  ASSERT_EQ(1, scan(file(kPNGSignature, {header}), &none));
  u64 offset = 0;
  u32 length = 0;
  // With neither chunk found both calls answer 0, and the write-back then has no place to put a
  // packet.
  EXPECT_EQ(0, none.getXMPChunkInfo(&offset, &length));
  EXPECT_EQ(0, none.getFirstImageDataChunkOffset(&offset));
}

TEST_F(PngInfoScan, DamagedSequencesFailAndAResetRecordStays) {
  // Cut at 20 bytes, the file keeps the signature, the IHDR's length and type and 4 of its 13 data
  // bytes. In the last case 17 bytes keep length, type, 7 data bytes and only 2 of the 4 CRC
  // bytes: a CRC is not compared, but it has to be there.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"shorter than a signature", kPNGSignature.substr(0, 7)},
      {"a chunk cut short", file(kPNGSignature, {IHDR(1, 1, 8, 2)}).substr(0, 20)},
      // Would demand 4 GiB were it allocated at its declared length.
      {"a length past the end", file(kPNGSignature, {u32be(0xFFFFFFF0) + "tEXtTitle"})},
      {"no CRC", file(kPNGSignature, {chunk("tEXt", std::string("Title\0t", 7)).substr(0, 17)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPNGInfo info;
    // A value from before the scan, so that the 0 below shows a reset and not just a record that
    // was never filled.
    info.m_width = 9;
    EXPECT_EQ(0, scan(c.bytes, &info));
    EXPECT_EQ(0u, info.m_width);
  }
  CPNGInfo signatureOnly;
  // A bare signature is a valid, empty chunk sequence for the scan, although the filter itself
  // refuses a file of these 8 bytes.
  EXPECT_EQ(1, scan(kPNGSignature, &signatureOnly));
}

TEST(PngTextDecoding, Latin1DropsOneTerminatingZero) {
  EXPECT_EQ("", mapISO8859_1("", 0).getUTF8String());
  // Of the four bytes the last zero goes, the line feed becomes a carriage return, and FF becomes
  // the two bytes C3 BF.
  EXPECT_EQ("a\r\xC3\xBF", mapISO8859_1("a\n\xFF\0", 4).getUTF8String());
  // Only one zero is dropped: of "ab" and two zeros, three characters remain, the last of them a
  // zero.
  EXPECT_EQ(3u, mapISO8859_1("ab\0\0", 4).length());
  CXString text("unchanged");
  // 7 is no known compression method: the answer is 0 and the caller's text stays as it was, not
  // emptied.
  EXPECT_EQ(0, getCompressedText(7, reinterpret_cast<const u8*>("x"), 1, &text));
  EXPECT_EQ("unchanged", text.getUTF8String());
}

}  // namespace
