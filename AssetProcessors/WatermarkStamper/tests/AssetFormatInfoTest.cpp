// The source format facts of a watermark run over files the test writes
// into memory streams: the format told from the first bytes, the PNG facts
// and chunks to carry, the converter's parameter string, the JPEG and TIFF
// metadata streams, and the PNG chunks carried into a written file.

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <string>

#include "AssetAccessStub.h"
#include "AssetFormatInfo.h"
#include "PixelRecastTestSupport.h"
#include "TestBytes.h"
#include "TestErrors.h"

using namespace std::string_literals;

namespace {

// An asset whose data is a memory stream of `bytes`. Lives on the test's
// stack.
class CMemoryAsset final : public CAssetAccessStub {
 public:
  // An empty `bytes` writes nothing and leaves the stream as created. After a write the position
  // is at the end, so readers rely on getDataStream to rewind.
  explicit CMemoryAsset(const std::string& bytes) : m_stream(memoryStream()) {
    if (!bytes.empty()) {
      EXPECT_EQ(kcomSuccess, m_stream->write(bytes.data(), bytes.size()));
    }
  }
  // Refuses each interface asked for and clears `out`, so callers see an asset that offers nothing
  // beyond the base it is passed as.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return 1; }
  // Hands out the one shared stream with a reference for the caller, rewound to the start. Two
  // callers therefore share a position, and what is written through it shows up in bytes().
  tResultCode getDataStream(int, IDataStream** out) override {
    m_stream->AddRef();
    *out = m_stream;
    return m_stream->setPos(0);
  }
  std::string bytes() const { return streamBytes(m_stream); }

 private:
  tStreamRef m_stream;
  // Starts at one for the stack object itself, so balanced AddRef and Release calls never bring it
  // to zero.
  std::atomic<u32> m_count{1};
};

// The length field counts the data alone, while the CRC covers type and data. A chunk is thus 12
// bytes longer than its data: IEND, with none, takes 12. `type` must have at least four
// characters.
std::string pngChunk(const char* type, const std::string& data) {
  const std::string body = std::string(type, 4) + data;
  return be32(u32(data.size())) + body + be32(u32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);

// A 2 x 2 picture of 8-bit RGB. The explicit length of 4 keeps the two zero bytes (compression and
// filter) that would otherwise end the literal; the last byte selects Adam7 interlacing.
std::string ihdr(bool interlaced) {
  return pngChunk("IHDR", be32(2) + be32(2) + std::string("\x08\x02\x00\x00", 4) + char(interlaced ? 1 : 0));
}

// Unit 1 means pixels per metre; unit 0 gives only the ratio of the two axes.
std::string phys(u32 x, u32 y, char unit) { return pngChunk("pHYs", be32(x) + be32(y) + unit); }

// Not a real zlib stream: enough for tests that look at chunks and never decode the picture.
const std::string kIdat = pngChunk("IDAT", "pixels");
const std::string kIend = pngChunk("IEND", "");

std::string parametersOf(const std::string& bytes) {
  CMemoryAsset asset(bytes);
  CAssetFormatInfo info;
  EXPECT_EQ(1, info.readInfo(&asset));
  CXString text;
  EXPECT_EQ(1, info.createParametersString(&text));
  return text.getUTF8String();
}

// A TIFF file (little-endian) whose first directory holds an XMP entry of
// `packet`.
std::string tiffWithXMP(const std::string& packet) {
  // The braces pick the initializer-list constructor, so zero bytes are kept.
  auto le16 = [](u32 v) { return std::string{char(v), char(v >> 8)}; };
  auto le32 = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // Header 8, entry count 2, two entries of 12 and the next-directory offset of 4 put the packet
  // at byte 38. TIFF keeps values of up to four bytes in the entry itself, so for a four-byte
  // packet this offset would stand where the value belongs.
  const u32 packetAt = 8 + 2 + 2 * 12 + 4;
  return std::string("II*\0", 4) + le32(8) + le16(2) + le16(256) + le16(3) + le32(1) + le32(2) + le16(700) +
         le16(1) + le32(u32(packet.size())) + le32(packetAt) + le32(0) + packet;
}

std::string jpegSegment(u8 marker, const std::string& data) {
  // A JPEG segment length includes its own two bytes but not the marker, so `data` may hold at
  // most 65533 bytes.
  const size_t length = data.size() + 2;
  return std::string{char(0xFF), char(marker), char(length >> 8), char(length)} + data;
}

}  // namespace

TEST(AssetFormatInfo, TellsTheFormatFromTheFirstBytes) {
  struct tCase {
    const char* name;
    std::string bytes;
    int result;
    u32 format;
    unsigned error;
  };
  // Puts the letters CT at offset 80. With four bytes after them (86 in all) the file is accepted;
  // ending right there at 82 it is refused.
  const std::string tail(80, '\0');
  const tCase cases[] = {
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\0\0", 7), 1, CAssetFormatInfo::kJPEG, 0},
      {"TIFF big-endian", std::string("MM\0*\0\0\0\x08", 8), 1, CAssetFormatInfo::kTIFF, 0},
      {"TIFF little-endian", std::string("II*\0\x08\0\0\0", 8), 1, CAssetFormatInfo::kTIFF, 0},
      {"BMP", "BM" + std::string(10, '\0'), 1, CAssetFormatInfo::kBMP, 0},
      {"PNG", kSignature + ihdr(false) + kIdat + kIend, 1, CAssetFormatInfo::kPNG, 0},
      {"PCX", std::string("\x0A\x05\x01\x08\0\0\0", 7), 1, CAssetFormatInfo::kPCX, 0},
      {"GIF87a", "GIF87a" + std::string(4, '\0'), 1, CAssetFormatInfo::kGIF, 0},
      {"GIF89a", "GIF89a" + std::string(4, '\0'), 1, CAssetFormatInfo::kGIF, 0},
      {"Scitex CT", tail + "CT" + std::string(4, '\0'), 1, CAssetFormatInfo::kSCT, 0},
      {"PCX with a third byte of 2", std::string("\x0A\x05\x02\x08\0\0\0", 7), 0, 0, 51012},
      {"GIF of another version", "GIF88a" + std::string(4, '\0'), 0, 0, 51012},
      {"CT mark of a file of 82 bytes", tail + "CT", 0, 0, 51012},
      {"text", "plain text", 0, 0, 51012},
      {"seven bytes", "1234567", 0, 0, 51012},
      {"six bytes", std::string("\xFF\xD8\xFF\xE0\0\0", 6), 0, 0, 0},
      {"empty", "", 0, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryAsset asset(c.bytes);
    CAssetFormatInfo info;
    // Clears what an earlier case left, so takeError reports this read alone. Files of six bytes
    // or fewer fail without an error, while seven unrecognised bytes do raise one.
    uerResetError();
    EXPECT_EQ(c.result, info.readInfo(&asset));
    EXPECT_EQ(c.error, takeError());
    // Failing rows carry 0 as a filler, not as an expected format.
    if (c.result) {
      EXPECT_EQ(c.format, info.m_format);
    }
  }
}

TEST(AssetFormatInfo, ParameterStringReproducesTheFormat) {
  struct tCase {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  // Density is rounded, not truncated: 11811 pixels a metre is 299.9994 an inch and must give 300.
  // A zero on one axis falls back to the other, and unit 0 yields no Resolution at all.
  const tCase cases[] = {
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\0\0", 7), "Format=JPEG JPEGQuality=10 StoreIPTC=0 StoreXMP=0"},
      {"TIFF", std::string("MM\0*\0\0\0\x08", 8), "Format=TIFF Compression=None StoreIPTC=0 StoreXMP=0"},
      {"PNG", kSignature + ihdr(false) + kIdat, "Format=PNG UseInterlace=0 StoreIPTC=0 StoreXMP=0"},
      {"interlaced PNG", kSignature + ihdr(true) + kIdat, "Format=PNG UseInterlace=1 StoreIPTC=0 StoreXMP=0"},
      // 3780 pixels a metre is 96.012 pixels an inch.
      {"PNG at 96 dpi", kSignature + ihdr(false) + phys(3780, 3780, 1) + kIdat,
       "Format=PNG UseInterlace=0 Resolution=96 StoreIPTC=0 StoreXMP=0"},
      {"PNG with one density", kSignature + ihdr(false) + phys(0, 11811, 1) + kIdat,
       "Format=PNG UseInterlace=0 Resolution=300 StoreIPTC=0 StoreXMP=0"},
      {"PNG of unit 0", kSignature + ihdr(false) + phys(3780, 3780, 0) + kIdat,
       "Format=PNG UseInterlace=0 StoreIPTC=0 StoreXMP=0"},
      {"GIF", "GIF89a" + std::string(4, '\0'), "Format=GIF StoreIPTC=0 StoreXMP=0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, parametersOf(c.bytes));
  }
  CAssetFormatInfo info;
  // Set directly, without readInfo, to reach a format number for which no parameter string exists.
  info.m_format = 8;
  CXString text;
  EXPECT_EQ(0, info.createParametersString(&text));
}

TEST(AssetFormatInfo, PNGChunksToCarryAreTheSafeToCopyOnes) {
  const std::string texts = pngChunk("tEXt", std::string("a\0b", 3)) + pngChunk("zTXt", std::string("c\0\0x", 4)) +
                            pngChunk("iTXt", std::string("d\0\0\0\0\0e", 7));
  // pHYs has the lowercase last letter of a safe-to-copy chunk too, yet the first part must start
  // after it: its density already travels as Resolution in the parameter string.
  const std::string head = kSignature + ihdr(false) + pngChunk("gAMA", be32(45455)) + phys(3780, 3780, 1);
  const std::string later = pngChunk("tIME", std::string(7, '\1')) + pngChunk("eXIf", "MM");
  const std::string file = head + texts + later + kIdat + pngChunk("tEXt", std::string("z\0z", 3)) + kIend;
  CMemoryAsset asset(file);
  CAssetFormatInfo info;
  ASSERT_EQ(1, info.readInfo(&asset));
  // The three texts are one part; tIME is not safe to copy; eXIf is; what
  // follows the first IDAT is not walked.
  ASSERT_EQ(2u, info.m_parts.size());
  EXPECT_EQ(head.size(), info.m_parts[0].offset);
  EXPECT_EQ(texts.size(), info.m_parts[0].length);
  // A part starts at the chunk's length field, four bytes before its type.
  EXPECT_EQ(file.find("eXIf") - 4, info.m_parts[1].offset);
  EXPECT_EQ(file.find(kIdat), info.m_insertPosition);

  // A chunk that claims more bytes than the file has ends the walk with no
  // insert position.
  CMemoryAsset cut(kSignature + ihdr(false) + be32(1000) + "tEXtab" + kIdat);
  CAssetFormatInfo damaged;
  // Damage behind the header does not fail the read, since the format is already known.
  ASSERT_EQ(1, damaged.readInfo(&cut));
  EXPECT_TRUE(damaged.m_parts.empty());
  EXPECT_EQ(0u, damaged.m_insertPosition);
}

TEST(AssetFormatInfo, CarriesPNGChunksBeforeTheFirstIDATOfTheWrittenFile) {
  const std::string texts = pngChunk("tEXt", std::string("Comment\0kept", 12));
  CMemoryAsset source(kSignature + ihdr(false) + texts + kIdat + kIend);
  // The insert point is byte 33 (signature 8, IHDR chunk 25). The 24-byte text chunk goes in
  // there, so the 9000-byte IDAT and IEND must move up by 24 bytes unharmed.
  const std::string written = kSignature + ihdr(false) + pngChunk("IDAT", std::string(9000, 'p')) + kIend;
  CMemoryAsset destination(written);
  CAssetFormatInfo info;
  ASSERT_EQ(1, info.readInfo(&source));
  ASSERT_EQ(1, info.writeAdditionalMetadata(&source, &destination));
  const size_t idat = written.find("IDAT") - 4;
  EXPECT_EQ(written.substr(0, idat) + texts + written.substr(idat), destination.bytes());

  // A written file of another format is refused.
  CMemoryAsset other(std::string("\xFF\xD8\xFF\xE0\0\0\0\0", 8));
  EXPECT_EQ(0, info.writeAdditionalMetadata(&source, &other));
  // Nothing to carry is no failure.
  CMemoryAsset plain(kSignature + ihdr(false) + kIdat);
  CAssetFormatInfo plainInfo;
  ASSERT_EQ(1, plainInfo.readInfo(&plain));
  // The same JPEG destination that was just refused is accepted here, because with no parts to
  // carry its format does not matter.
  EXPECT_EQ(1, plainInfo.writeAdditionalMetadata(&plain, &other));
}

TEST(AssetFormatInfo, MetadataStreamsOfJPEGAndTIFF) {
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  struct tCase {
    const char* name;
    std::string bytes;
    std::string iptc;  // empty: none
    std::string xmp;
    bool window;  // the XMP stream is a window onto the source
  };
  const std::string soi("\xFF\xD8", 2);
  // A baseline frame header for a 1 x 1 picture of one component, followed by the end-of-image
  // marker.
  const std::string sof = jpegSegment(0xC0, std::string("\x08\0\x01\0\x01\x01\x01\x11\0", 9)) + "\xFF\xD9";
  // The 29 bytes are the XMP identifier with its closing zero; the stream must start after them,
  // at the packet.
  const std::string xmpSegment = jpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
  const std::string lead("\x1C\x01\x3C\x00", 4);
  // Literals are split before "a" because \x01a would be read as one hex escape, and the s suffix
  // keeps zero bytes. IPTC comments are joined behind `lead`, skipping the plain one. The 37-byte
  // packet at 38 ends at 75, so cutting the TIFF to 60 bytes makes it leave the file.
  const tCase cases[] = {
      {"JPEG with XMP", soi + xmpSegment + sof, "", packet, true},
      {"JPEG with two IPTC comments", soi + jpegSegment(0xFE, "\x1C\x02\x05\x00\x01" "a"s) +
                                          jpegSegment(0xFE, "plain comment") +
                                          jpegSegment(0xFE, "\x1C\x02\x78\x00\x01" "b"s) + sof,
       lead + "\x1C\x02\x05\x00\x01" "a" "\x1C\x02\x78\x00\x01" "b"s, "", false},
      {"TIFF with XMP", tiffWithXMP(packet), "", packet, true},
      {"TIFF with an XMP of four bytes", tiffWithXMP("<x/>"), "", "", false},
      {"TIFF whose XMP leaves the file", tiffWithXMP(packet).substr(0, 60), "", "", false},
      {"PNG", kSignature + ihdr(false) + kIdat, "", "", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryAsset asset(c.bytes);
    CAssetFormatInfo info;
    ASSERT_EQ(1, info.readInfo(&asset));
    // Declared after `asset`, so both streams are released before the asset that a window reads
    // from goes away.
    CInterfacePtr<IDataStream> iptc, xmp;
    // Finding no metadata still counts as success; absence shows in the pointers. The checks below
    // treat a null stream and an empty one alike.
    EXPECT_EQ(1, info.getMetadataStreams(&asset, std::addressof(iptc), std::addressof(xmp)));
    EXPECT_EQ(c.iptc, iptc ? streamBytes(iptc) : std::string());
    EXPECT_EQ(c.xmp, xmp ? streamBytes(xmp) : std::string());
    // The source is held only while the XMP stream reads from it; joined IPTC data is a copy and
    // needs no source.
    EXPECT_EQ(c.window, info.m_metadataSource != nullptr);
  }
}
