// The marker scan of the JPEG reader core through both its forms, the item
// lists and the concatenation of their payloads.

#include "JPEGReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "JPEGRecordText.h"
#include "JPEGTestData.h"
#include "ommMemory.h"

namespace {

// The arguments run marker, height, width, components, so this frame is 16 wide and 8 high. Many
// cases append it so that the scan finds a size and succeeds.
const std::string kFrame = frameSegment(0xC0, 8, 16, 3);
const std::string kXMPIdentifier = "http://ns.adobe.com/xap/1.0/";

// Turns each item into "offset:length" text in list order, so that one vector comparison checks
// count, order and values, and a failure prints readable numbers.
std::vector<std::string> itemsOf(const CItemList& list) {
  std::vector<std::string> items;
  for (u32 i = 0; i < list.count; ++i) {
    items.push_back(std::to_string(list.elements[i].offset) + ":" + std::to_string(list.elements[i].length));
  }
  return items;
}

// The item `from` bytes into the body of a segment that starts at `at`.
std::string item(size_t at, size_t from, size_t length) {
  // The 4 covers the two marker bytes and the two length bytes in front of the body. For a segment
  // directly behind the start marker, item(2, 14, 6) is 2 + 4 + 14, giving "20:6".
  return std::to_string(at + 4 + from) + ":" + std::to_string(length);
}

// The body holds 14 bytes before the thumbnail: 5 of identifier, 2 of version, 1 of density unit,
// 4 of densities and 2 of thumbnail size. The cases therefore expect a thumbnail 14 bytes into the
// body. The explicit length 5 keeps the zero, which a plain literal would lose.
std::string jfif(u32 version, u8 thumbWidth, u8 thumbHeight, const std::string& thumbnail) {
  return writtenSegment(0xE0, std::string("JFIF\0", 5) + be16(version) + "\x01" + be16(72) + be16(96) +
                                  char(thumbWidth) + char(thumbHeight) + thumbnail);
}

// Here `rest` starts 6 bytes into the body, behind the identifier and the code. Where `rest` opens
// with a width and a height, the pixel or palette data starts at 8.
std::string jfxx(u8 code, const std::string& rest) {
  return writtenSegment(0xE0, std::string("JFXX\0", 5) + char(code) + rest);
}

// A little-endian TIFF block whose first IFD holds only the orientation.
std::string orientationBlock(u8 orientation) {
  // The 18 bytes are the 8-byte header, the entry count of 1, and tag 0x0112 with type 3 and count
  // 1. The value follows, padded to four bytes, then a zero offset to the next IFD, 26 bytes in
  // total. The literal is full of zeros, so its length must be given and kept in step with any
  // edit.
  return std::string("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18) + char(orientation) + std::string(3, '\0') +
         std::string(4, '\0');
}

// The identifier takes 6 bytes, so the TIFF block starts 6 into the body, and its length is the
// segment size less 10.
std::string exif(const std::string& block) { return writtenSegment(0xE1, std::string("Exif\0\0", 6) + block); }

// One row of the scan table. `result` is 0 for success or kjpegReaderFailed. `check` may be null,
// and it also runs for rows that expect a failure, since the record keeps what was read before it.
struct ScanCase {
  const char* name;
  std::string data;
  int result;
  std::function<void(const CJPEGinfo&)> check;
  // The loader form needs the zero behind "JFIF", "JFXX" and "Exif".
  bool loaderStricter = false;
};

std::vector<ScanCase> scanCases() {
  std::vector<ScanCase> cases;
  // The start marker must be the very first two bytes. A complete, valid header follows the wrong
  // marker here, and the reader must not search ahead for it.
  cases.push_back({"NotStartingWithSOI", "\xFF\xD9" + headerOnly(kFrame), kjpegReaderFailed, nullptr});
  // substr(2) drops the start marker that headerOnly supplies, because the literal already has
  // one. Three extra FF bytes then stand before the frame marker.
  cases.push_back({"FillBytesBeforeMarker", "\xFF\xD8\xFF\xFF\xFF" + headerOnly(kFrame).substr(2), 0,
                   [](const CJPEGinfo& info) { EXPECT_EQ(16u, info.m_width); }});
  // Payloads holding marker-like bytes show a wrong skip.
  cases.push_back(
      {"FixedSizeMarkersSkipTheirBytes",
       headerOnly(std::string("\xFF\xDC\xFF\xC0\xFF\xC0\xFF\xDD\xFF\xC0\xFF\xC0\xFF\xDF\xFF\xC0\xFF", 17) + kFrame), 0,
       [](const CJPEGinfo& info) {
         // The payloads are four bytes behind 0xDC, four behind 0xDD and three behind 0xDF, and
         // each contains FF C0. A skip that falls short would take one of these for a frame and
         // give other values than the real frame's.
         EXPECT_EQ(16u, info.m_width);
         EXPECT_EQ(8u, info.m_height);
       }});
  // 0x0123 and 0x0456 differ in both bytes, so swapped byte order or exchanged height and width
  // would show. The lambda takes `marker` by value because it runs long after this loop has ended.
  for (u8 marker : {0xC0, 0xC2, 0xC3, 0xC9, 0xCB, 0xF7}) {
    cases.push_back({"FrameValuesAndMarker", headerOnly(frameSegment(marker, 0x0123, 0x0456, 4)), 0,
                     [marker](const CJPEGinfo& info) {
                       EXPECT_EQ(0x0123u, info.m_height);
                       EXPECT_EQ(0x0456u, info.m_width);
                       EXPECT_EQ(4u, info.m_components);
                       EXPECT_EQ(marker, info.m_frameMarker);
                     }});
  }
  // The frame gives zero for both sizes, so the scan may not reject it on sight: the 0xF8 segment
  // behind it still supplies them. Its bytes are the type 4, then 2 bytes per dimension, then
  // height 0x1234 and width 0x0567.
  cases.push_back(
      {"LSEGivesHeightThenWidth",
       headerOnly(frameSegment(0xF7, 0, 0, 1) + writtenSegment(0xF8, std::string("\x04\x02\x12\x34\x05\x67", 6))), 0,
       [](const CJPEGinfo& info) {
         EXPECT_EQ(0x1234u, info.m_height);
         EXPECT_EQ(0x0567u, info.m_width);
       }});
  // Five bytes per dimension do not fit 32 bits. The segment is skipped over, the width stays 0
  // from the frame, and the scan as a whole fails for want of a width.
  cases.push_back({"LSEWidthAbove4IsIgnored",
                   headerOnly(frameSegment(0xF7, 8, 0, 1) +
                              writtenSegment(0xF8, std::string("\x04\x05", 2) + std::string(10, '\x01'))),
                   kjpegReaderFailed, [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_width); }});
  // A thumbnail of 2 by 1 pixels at 3 bytes each takes the 6 bytes of "rgbRGB", recorded as
  // "20:6".
  cases.push_back({"JFIFThumbnail", headerOnly(jfif(0x0102, 2, 1, "rgbRGB") + kFrame), 0, [](const CJPEGinfo& info) {
                     EXPECT_EQ(1u, info.m_jfifUnit);
                     EXPECT_EQ(72u, info.m_jfifXDensity);
                     EXPECT_EQ(96u, info.m_jfifYDensity);
                     EXPECT_EQ(kjpegThumbnailRGB, info.m_thumbnailKind);
                     EXPECT_EQ(2u, info.m_thumbnailWidth);
                     EXPECT_EQ(1u, info.m_thumbnailHeight);
                     EXPECT_EQ(std::vector<std::string>{item(2, 14, 6)}, itemsOf(info.m_thumbnails));
                   }});
  // `from` is where the thumbnail data starts in the body: 6 for an embedded JPEG, which has no
  // size fields and so reports width 0, and 8 for the others. The palette form needs 768 bytes of
  // palette plus one index per pixel, hence 770 for 2 by 1.
  const struct {
    u8 code;
    std::string rest;
    u32 kind, width, from;
  } jfxxCases[] = {{0x10, "\xFF\xD8jpeg", kjpegThumbnailJPEG, 0, 6},
                   {0x11, std::string("\x02\x01", 2) + std::string(770, 'p'), kjpegThumbnailPalette, 2, 8},
                   {0x13, std::string("\x02\x01", 2) + "rgbRGB", kjpegThumbnailRGB, 2, 8}};
  for (const auto& c : jfxxCases) {
    const std::string segment = jfxx(c.code, c.rest);
    // Taking off the 4 bytes of marker and length leaves the body, and `from` takes off what
    // precedes the data. For the RGB row that is 18 - 4 - 8 = 6.
    const size_t length = segment.size() - 4 - c.from;
    // `c` is a reference into a local table, but the capture copies the row, so the check stays
    // valid after scanCases returns.
    cases.push_back({"JFXXThumbnail", headerOnly(segment + kFrame), 0, [c, length](const CJPEGinfo& info) {
                       EXPECT_EQ(c.kind, info.m_thumbnailKind);
                       EXPECT_EQ(c.width, info.m_thumbnailWidth);
                       EXPECT_EQ(std::vector<std::string>{item(2, c.from, length)}, itemsOf(info.m_thumbnails));
                     }});
  }
  // The first thumbnail wins over both a JFXX and a later JFIF segment. The width stays 2 and does
  // not become the 1 of the last segment.
  cases.push_back(
      {"SecondThumbnailSegmentRecordsNothing",
       headerOnly(jfif(0x0101, 2, 1, "rgbRGB") + jfxx(0x10, "\xFF\xD8") + jfif(0x0101, 1, 1, "rgb") + kFrame), 0,
       [](const CJPEGinfo& info) {
         EXPECT_EQ(1u, info.m_thumbnails.count);
         EXPECT_EQ(kjpegThumbnailRGB, info.m_thumbnailKind);
         EXPECT_EQ(2u, info.m_thumbnailWidth);
       }});
  // An unsupported major version drops the whole segment, its densities as well as its thumbnail,
  // yet the scan goes on and succeeds.
  cases.push_back(
      {"JFIFVersion2RecordsNothing", headerOnly(jfif(0x0200, 2, 1, "rgbRGB") + kFrame), 0, [](const CJPEGinfo& info) {
         EXPECT_EQ(0u, info.m_jfifXDensity);
         EXPECT_EQ(0u, info.m_thumbnails.count);
       }});
  // A "!" stands where the zero belongs and the rest of each segment is well formed. The memory
  // form compares just the four letters and records the item, so these rows set loaderStricter,
  // and the two records must then differ.
  const std::string withoutZero[] = {std::string("JFIF!\x01\x01\x01\x00\x48\x00\x48\x01\x01rgb", 17),
                                     std::string("JFXX!\x10jpeg", 10)};
  for (const std::string& payload : withoutZero) {
    cases.push_back({"IdentifierWithoutItsZero", headerOnly(writtenSegment(0xE0, payload) + kFrame), 0,
                     [](const CJPEGinfo& info) { EXPECT_EQ(1u, info.m_thumbnails.count); }, true});
  }
  cases.push_back({"ExifWithoutItsZero",
                   headerOnly(writtenSegment(0xE1, std::string("Exif!\0", 6) + orientationBlock(6)) + kFrame), 0,
                   [](const CJPEGinfo& info) { EXPECT_EQ(1u, info.m_exif.count); }, true});
  const std::string firstExif = exif(orientationBlock(6)), secondExif = exif(orientationBlock(3));
  // The orientation comes from the first block, 6, and the second block's 3 does not replace it,
  // while both blocks are listed. Each segment is 36 bytes, so the items are "12:26" and "48:26".
  cases.push_back({"TwoExifSegments", headerOnly(firstExif + secondExif + kFrame), 0,
                   [first = firstExif.size(), second = secondExif.size()](const CJPEGinfo& info) {
                     EXPECT_EQ(6u, info.m_orientation);
                     EXPECT_EQ((std::vector<std::string>{item(2, 6, first - 10), item(2 + first, 6, second - 10)}),
                               itemsOf(info.m_exif));
                   }});
  // Both forms take the 28-character identifier with or without a closing zero, so loaderStricter
  // stays false. The item has to start behind the zero when there is one: "35:12" with it and
  // "34:12" without.
  for (const bool zero : {true, false}) {
    const std::string xmp = writtenSegment(0xE1, kXMPIdentifier + (zero ? std::string(1, '\0') : "") + "<x:xmpmeta/>");
    // The segment's size holds the two marker bytes besides its length.
    cases.push_back({"XMP", headerOnly(xmp + kFrame), 0, [zero, length = xmp.size()](const CJPEGinfo& info) {
                       EXPECT_EQ(std::vector<std::string>{item(2, zero ? 29 : 28, length - 2 - (zero ? 31 : 30))},
                                 itemsOf(info.m_xmp));
                     }});
  }
  std::string icc;
  std::vector<std::string> iccItems;
  // The chunk numbers run 2, 1, 3 on purpose: the list keeps file order and does not sort by
  // number. Whoever joins the profile has to order the chunks.
  for (char chunk : {2, 1, 3}) {
    const std::string segment = writtenSegment(0xE2, std::string("ICC_PROFILE\0", 12) + chunk + "\x03" + "profile");
    // This must come before the segment is appended, since icc.size() is then still the segment's
    // start. With 25 bytes per segment the items are "20:7", "45:7" and "70:7".
    iccItems.push_back(item(2 + icc.size(), 14, 7));
    icc += segment;
  }
  cases.push_back({"ICCChunksInFileOrder", headerOnly(icc + kFrame), 0,
                   [iccItems](const CJPEGinfo& info) { EXPECT_EQ(iccItems, itemsOf(info.m_icc)); }});
  cases.push_back({"PhotoshopIdentifierAndBlock",
                   headerOnly(writtenSegment(0xED, std::string("Photoshop 3.0\0"
                                                               "8BIM",
                                                               18)) +
                              kFrame),
                   0, [](const CJPEGinfo& info) {
                     EXPECT_STREQ("Photoshop 3.0", info.m_identification);
                     EXPECT_EQ(std::vector<std::string>{item(2, 14, 4)}, itemsOf(info.m_photoshop));
                   }});
  // 300 characters in total. The stored identifier keeps the first 255, but the item must still be
  // placed by the full length: 300 and the zero put the payload 301 into the body.
  const std::string longIdentifier = "Photoshop" + std::string(291, 'x');
  cases.push_back({"LongPhotoshopIdentifierIsCut",
                   headerOnly(writtenSegment(0xED, longIdentifier + std::string(1, '\0') + "8BIM") + kFrame), 0,
                   [longIdentifier](const CJPEGinfo& info) {
                     EXPECT_EQ(longIdentifier.substr(0, 255), info.m_identification);
                     EXPECT_EQ(std::vector<std::string>{item(2, 301, 4)}, itemsOf(info.m_photoshop));
                   }});
  cases.push_back({"StormOnlyIdentifies", headerOnly(writtenSegment(0xED, std::string("Storm\0data", 10)) + kFrame), 0,
                   [](const CJPEGinfo& info) {
                     EXPECT_STREQ("Storm", info.m_identification);
                     EXPECT_EQ(0u, info.m_photoshop.count);
                   }});
  cases.push_back(
      {"HeliosItem", headerOnly(writtenSegment(0xEB, std::string("HELIOS\0data", 11)) + kFrame), 0,
       [](const CJPEGinfo& info) { EXPECT_EQ(std::vector<std::string>{item(2, 7, 4)}, itemsOf(info.m_helios)); }});
  // The comment that opens with 1C 02 is listed whole, from the first byte of its body, as there
  // is no identifier to skip. The "plain" comment yields no item.
  cases.push_back(
      {"IPTCComment", headerOnly(writtenSegment(0xFE, "\x1C\x02\x05title") + writtenSegment(0xFE, "plain") + kFrame), 0,
       [](const CJPEGinfo& info) { EXPECT_EQ(std::vector<std::string>{item(2, 0, 8)}, itemsOf(info.m_iptc)); }});
  const std::string afterScan = headerOnly(kFrame);
  // The last two bytes of the header are cut and the end marker is put back after the ICC segment.
  // That way the segment lies between the scan and the end marker, and it is the scan that stops
  // the reader, not the end of the image.
  cases.push_back({"NothingAfterFirstScanIsSeen",
                   afterScan.substr(0, afterScan.size() - 2) +
                       writtenSegment(0xE2, std::string("ICC_PROFILE\0\x01\x01xyz", 17)) + "\xFF\xD9",
                   0, [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_icc.count); }});
  // Height, width and component count are each zero once. The density read from the JFIF segment
  // before the frame has to survive the failure.
  const std::string zeroCases[] = {frameSegment(0xC0, 0, 16, 3), frameSegment(0xC0, 8, 0, 3),
                                   frameSegment(0xC0, 8, 16, 0)};
  for (const std::string& frame : zeroCases) {
    cases.push_back({"ZeroDimensionFailsKeepingWhatWasRead", headerOnly(jfif(0x0101, 0, 0, "") + frame),
                     kjpegReaderFailed, [](const CJPEGinfo& info) { EXPECT_EQ(72u, info.m_jfifXDensity); }});
  }
  // Segments too short for their header record no item, and the scan goes
  // on behind them.
  cases.push_back({"ShortSegmentsRecordNoItem",
                   headerOnly(writtenSegment(0xE0, std::string("JFIF\0\x01\x01\x01\x00\x48\x00\x48", 12)) +
                              writtenSegment(0xE0, std::string("JFXX\0\x13\x02", 7)) +
                              writtenSegment(0xE1, std::string("Exif\0", 5)) +
                              writtenSegment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14)) +
                              writtenSegment(0xED, "Photoshop 3.0 without its zero") + kFrame),
                   0, [](const CJPEGinfo& info) {
                     // The JFIF body has 12 of its 14 bytes, JFXX lacks its height, Exif has 5 of
                     // 6 identifier bytes, and ICC ends where its profile data would begin.
                     EXPECT_EQ(0u, info.m_thumbnails.count);
                     EXPECT_EQ(0u, info.m_exif.count);
                     EXPECT_EQ(0u, info.m_icc.count);
                     EXPECT_EQ(0u, info.m_photoshop.count);
                     EXPECT_STREQ("", info.m_identification);
                     EXPECT_EQ(16u, info.m_width);
                   }});
  // The length field counts its own two bytes, so 1 is impossible. The scan gives up there even
  // though a good frame follows.
  cases.push_back({"SegmentLengthBelowTwoFails", headerOnly(std::string("\xFF\xE4\x00\x01", 4) + kFrame),
                   kjpegReaderFailed, nullptr});
  // The length 0x1000 claims 4096 bytes, but three bytes follow it. The frame came earlier, so its
  // width is in the record despite the failure.
  cases.push_back({"SegmentPastTheEndFails",
                   std::string("\xFF\xD8", 2) + kFrame + std::string("\xFF\xE2\x10\x00ICC", 7), kjpegReaderFailed,
                   [](const CJPEGinfo& info) { EXPECT_EQ(16u, info.m_width); }});
  // Segments larger than the loader's buffer.
  std::string large;
  // The test hands the loader a 4096-byte buffer, so payloads of 5000 and 6000 bytes cannot fit in
  // one fill. If that buffer grows, these sizes must grow too or the case loses its point.
  for (char chunk : {1, 2}) {
    large += writtenSegment(0xE2, std::string("ICC_PROFILE\0", 12) + chunk + "\x02" + std::string(6000, 'i'));
  }
  large += exif(orientationBlock(8) + std::string(5000, 'e'));
  large += writtenSegment(0xED, std::string("Photoshop 3.0\0", 14) + std::string(5000, 'p'));
  cases.push_back({"SegmentsLargerThanTheLoaderBuffer", headerOnly(large + kFrame), 0, [](const CJPEGinfo& info) {
                     EXPECT_EQ(2u, info.m_icc.count);
                     EXPECT_EQ(8u, info.m_orientation);
                     EXPECT_EQ(1u, info.m_photoshop.count);
                     EXPECT_EQ(16u, info.m_width);
                   }});
  return cases;
}

// SetUp runs before each test, so the registration is repeated. JPEGItemData derives from this
// fixture and gets the same setup for its stream form.
class JPEGScan : public ::testing::Test {
 protected:
  void SetUp() override { registerComponentsForStreams(); }
};

// The memory form is checked against the table, and the loader form is then compared with the
// memory form's record. A failed check therefore concerns the memory form, and a text mismatch
// concerns a difference between the two.
TEST_F(JPEGScan, BothFormsGiveTheRecordsOfTheTable) {
  for (const ScanCase& c : scanCases()) {
    SCOPED_TRACE(c.name);
    CJPEGinfo memory;
    // A nonzero start value shows that the memory form sets the base offset to 0 itself and does
    // not rely on a fresh record.
    memory.m_baseOffset = 128;
    EXPECT_EQ(c.result, jpegGetInfo(reinterpret_cast<const u8*>(c.data.data()), u32(c.data.size()), &memory));
    EXPECT_EQ(0u, memory.m_baseOffset);
    if (c.check) c.check(memory);

    TestLoader loader(c.data, 4096);
    ASSERT_TRUE(loader.ok());
    CJPEGinfo loaded;
    const int loadedResult = jpegGetInfoDL(loader.loader(), loader.cursor(), &loaded);
    // For a stricter row the loader's own result is not compared; the row just demands that the
    // records differ.
    if (c.loaderStricter) {
      EXPECT_NE(jpegRecordText(memory), jpegRecordText(loaded));
    } else {
      EXPECT_EQ(c.result, loadedResult);
      EXPECT_EQ(jpegRecordText(memory), jpegRecordText(loaded));
    }
  }
}

// Neither 21 nor 13 is a multiple of 8, so a reader that reported sizes rounded up to whole
// blocks, such as 24 by 16, would be caught.
TEST_F(JPEGScan, EncodedImagesGiveTheirGeometry) {
  const struct { u32 bits, components; } images[] = {{8, 1}, {24, 3}, {32, 4}};
  for (const auto& image : images) {
    const std::string data = encodedImage(21, 13, image.bits);
    CJPEGinfo info;
    ASSERT_EQ(0, jpegGetInfo(reinterpret_cast<const u8*>(data.data()), u32(data.size()), &info));
    EXPECT_EQ(21u, info.m_width);
    EXPECT_EQ(13u, info.m_height);
    EXPECT_EQ(image.components, info.m_components);
    EXPECT_EQ(0xC0u, info.m_frameMarker);
  }
}

TEST_F(JPEGScan, ResetClearsTheRecord) {
  const std::string data = headerOnly(jfif(0x0101, 2, 1, "rgbRGB") + exif(orientationBlock(6)) + kFrame);
  CJPEGinfo info;
  ASSERT_EQ(0, jpegGetInfo(reinterpret_cast<const u8*>(data.data()), u32(data.size()), &info));
  info.reset();
  // The header sets densities, a thumbnail and orientation 6 first, so that reset has something to
  // undo. The orientation goes back to 1, the normal one, not to 0.
  EXPECT_EQ(jpegRecordText(CJPEGinfo()), jpegRecordText(info));
  EXPECT_EQ(1u, info.m_orientation);
}

// ---- Item lists and their payloads

TEST(JPEGItemList, GetAndTotal) {
  CItemList list;
  ASSERT_EQ(1, list.append(10, 3));
  ASSERT_EQ(1, list.append(20, 4));
  u64 offset = 0;
  u32 length = 0;
  // Indexes start at 0 and success is 1. Both the index just past the end and a negative one
  // return 0.
  EXPECT_EQ(1, list.get(1, &offset, &length));
  EXPECT_EQ(20u, offset);
  EXPECT_EQ(4u, length);
  EXPECT_EQ(0, list.get(2, &offset, &length));
  EXPECT_EQ(0, list.get(-1, &offset, &length));
  u32 total = 0;
  EXPECT_EQ(1, list.getItemDataLength(&total));
  EXPECT_EQ(7u, total);
  // A total beyond 32 bits is refused rather than wrapped.
  ASSERT_EQ(1, list.append(30, 0xFFFFFFFFu));
  // 7 + 0xFFFFFFFF would wrap to 6 in a u32, a plausible but far too small buffer size.
  EXPECT_EQ(0, list.getItemDataLength(&total));
}

// Runs the same item list through the stream or the memory form over a fixed 20-byte block.
// Offsets are easy to read from it: 0 to 9 are the digits and 10 is "a".
class JPEGItemData : public JPEGScan {
 protected:
  const std::string m_data = "0123456789abcdefghij";

  // What a form gives for the items, as text; "failed" when it fails.
  std::string joined(std::initializer_list<std::pair<u64, u32>> items, bool stream) {
    CItemList list;
    for (const auto& [offset, length] : items) EXPECT_EQ(1, list.append(offset, length));
    Handle out;
    int result = 0;
    if (stream) {
      CInterfacePtr<IDataStream> source = memoryStream(m_data);
      result = CJPEGinfo::getItemDataHdl(source, list, out.out());
    } else {
      result =
          CJPEGinfo::getItemDataHdl(reinterpret_cast<const u8*>(m_data.data()), u32(m_data.size()), list, out.out());
    }
    // Here 0 means failure, the reverse of jpegGetInfo. The separate text for a leftover handle
    // makes a test fail when a form reports failure but still gives the caller something to free.
    if (!result) return out.get() ? "failed, handle left" : "failed";
    return out.bytes();
  }
};

TEST_F(JPEGItemData, BothFormsConcatenateInListOrder) {
  // The offsets 10, 2, 15 are out of order, so sorting by offset would give "2345abcf" instead.
  for (bool stream : {false, true}) EXPECT_EQ("abc2345f", joined({{10, 3}, {2, 4}, {15, 1}}, stream));
}

TEST_F(JPEGItemData, EmptyListOrNothingToJoinFails) {
  // Items that are present but all of length zero count as nothing to join, just like an empty
  // list.
  for (bool stream : {false, true}) {
    EXPECT_EQ("failed", joined({}, stream));
    EXPECT_EQ("failed", joined({{3, 0}, {5, 0}}, stream));
  }
}

TEST_F(JPEGItemData, MemoryFormCutsAtTheBlockEnd) {
  // The second item asks for 10 bytes at 17, where 3 are left, and gives "hij". An item starting
  // at 20, the very end, fails the whole call in both forms, even though the first item was good.
  EXPECT_EQ("0hij", joined({{0, 1}, {17, 10}}, false));
  EXPECT_EQ("failed", joined({{0, 1}, {20, 1}}, false));
  EXPECT_EQ("failed", joined({{0, 1}, {20, 1}}, true));
}

}  // namespace
