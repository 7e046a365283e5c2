// Lossless transforms of JPEG data: the eight transforms, the automatic one
// by EXIF orientation, resetting the orientation, trimming and the stream
// form.

#include "jpegTransform.h"

#include <gtest/gtest.h>

#include <string>

#include "ImageTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "jpegMarkers.h"

namespace {

constexpr u8 kAPP1 = 0xE1, kAPP5 = 0xE5;

// Quadrant colours of the 16 x 16 test image: top left, top right, bottom
// left, bottom right.
const char* const kA = "\xF0\x10\x10";
const char* const kB = "\x10\xF0\x10";
const char* const kC = "\x10\x10\xF0";
const char* const kD = "\xF0\xF0\x10";

// The test image: four 8 x 8 quadrants, 4:4:4, so every transform is exact.
const std::string& quadrants() {
  // At 4:4:4 a coding block covers 8 x 8 pixels, so each quadrant is exactly one block of a single
  // colour. The data are encoded once and shared.
  static const std::string jpeg = [] {
    std::string pixels;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) pixels += y < 8 ? (x < 8 ? kA : kB) : (x < 8 ? kC : kD);
    }
    return libraryEncode(pixels, 16, 16, TJPF_RGB);
  }();
  return jpeg;
}

// The colours at the centres of the four quadrants of decoded JPEG data.
std::string quadrantColors(const std::string& jpeg) {
  const LibraryImage image = libraryDecode(jpeg, TJPF_RGB);
  EXPECT_TRUE(image.decoded);
  std::string colors;
  // Rows first, then columns, which gives the order top left, top right, bottom left, bottom right
  // that colors() uses. The centre at x = 12, y = 4 lies at byte (4 * 16 + 12) * 3 = 228.
  for (int y : {4, 12}) {
    for (int x : {4, 12}) colors += image.pixels.substr(size_t(y * image.width + x) * 3, 3);
  }
  return colors;
}

// Colours sampled from the library's decoding differ a little from those
// encoded; compare them with a tolerance.
std::string colors(const char* tl, const char* tr, const char* bl, const char* br) {
  return std::string(tl) + tr + bl + br;
}

// An EXIF APP1 payload whose first directory holds an image-width entry and
// the orientation; the orientation value lies at kOrientationAt of the
// payload.
constexpr size_t kOrientationAt = 6 + 8 + 2 + 12 + 8;
// kOrientationAt adds up to 36: 6 bytes of "Exif" with two zeros, 8 of TIFF header, 2 of entry
// count, 12 of the first entry, then 8 of tag, type and value count in the second. Any change to
// the layout built here has to be made there too.
std::string exifPayload(u16 orientation, bool bigEndian) {
  const auto number = [bigEndian](u32 value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
      // Big-endian output starts with the highest byte. Tag 274 is 0x0112: shifts 8 and 0 give 01
      // 12, while little-endian shifts 0 and 8 give 12 01.
      const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
      out += char((value >> shift) & 0xFF);
    }
    return out;
  };
  // A directory entry has 12 bytes: tag, type 3 (a 16-bit number), a count of 1 and a 4-byte value
  // field. A 16-bit value sits at the front of that field in both byte orders, so the two padding
  // zeros follow it.
  const auto entry = [&](u16 tag, u16 value) {
    return number(tag, 2) + number(3, 2) + number(1, 4) + number(value, 2) + std::string(2, '\0');
  };
  // After the byte-order mark come the TIFF number 42 and the offset 8 of the first directory,
  // counted from that mark and not from "Exif". The closing 0 says that no further directory
  // follows.
  return std::string("Exif\0\0", 6) + (bigEndian ? "MM" : "II") + number(42, 2) + number(8, 4) + number(2, 2) +
         entry(256, 16) + entry(274, orientation) + number(0, 4);
}

std::string withExif(u16 orientation, bool bigEndian) {
  return withSegments(quadrants(), behindJFIF(quadrants()), segment(kAPP1, exifPayload(orientation, bigEndian)));
}

// The orientation value in the first EXIF segment of the data.
u16 orientationOf(const std::string& jpeg, bool bigEndian) {
  Handle exif;
  EXPECT_EQ(1, jpegReadMarkerDataBuffer(jpeg.data(), u32(jpeg.size()), kAPP1, "Exif", exif.out()));
  // Reading by signature removes "Exif" and one zero. Both are put back so that kOrientationAt,
  // which counts from the start of the payload, fits again.
  const std::string payload = "Exif" + std::string(1, '\0') + exif.bytes();
  const u8 first = u8(payload[kOrientationAt]), second = u8(payload[kOrientationAt + 1]);
  return bigEndian ? u16(first << 8 | second) : u16(second << 8 | first);
}

TEST(JpegTransform, EveryTransformMovesTheQuadrants) {
  const struct {
    int transform;
    // The quadrants in reading order after the transform. Rotating by 90 degrees clockwise brings
    // the bottom left to the top left and the top left to the top right: kC, kA, kD, kB.
    // Transposing keeps kA and kD in place and swaps the other two.
    std::string expected;
  } cases[] = {
      {kjpegTransformFlipHorizontal, colors(kB, kA, kD, kC)}, {kjpegTransformFlipVertical, colors(kC, kD, kA, kB)},
      {kjpegTransformTranspose, colors(kA, kC, kB, kD)},      {kjpegTransformTransverse, colors(kD, kB, kC, kA)},
      {kjpegTransformRotate90, colors(kC, kA, kD, kB)},       {kjpegTransformRotate180, colors(kD, kC, kB, kA)},
      {kjpegTransformRotate270, colors(kB, kD, kA, kC)},
  };
  // Checks encoding and decoding without any transform first, so that a later mismatch points to
  // the transform.
  ASSERT_TRUE(bytesNear(colors(kA, kB, kC, kD), quadrantColors(quadrants()), 4));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transform);
    Handle out;
    // -1 is not a valid code, so an `applied` that was not written shows up.
    int applied = -1;
    ASSERT_EQ(1,
              jpegTransformBuffer(quadrants().data(), u32(quadrants().size()), c.transform, 0, 0, &applied, out.out()));
    EXPECT_EQ(c.transform, applied);
    EXPECT_TRUE(bytesNear(c.expected, quadrantColors(out.bytes()), 4));
  }
}

TEST(JpegTransform, AutomaticTransformFollowsTheOrientation) {
  const struct {
    u16 orientation;
    // The code that undoes the orientation: 6 calls for 5, the rotation by 90 degrees, and 8 for
    // 7, the one by 270. The values 0 and 9 lie outside the EXIF range of 1 to 8 and count as
    // nothing to do.
    int applied;
  } cases[] = {{1, 0}, {2, 1}, {3, 6}, {4, 2}, {5, 3}, {6, 5}, {7, 4}, {8, 7}, {0, 0}, {9, 0}};
  for (bool bigEndian : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.orientation << (bigEndian ? " MM" : " II"));
      const std::string jpeg = withExif(c.orientation, bigEndian);
      Handle out;
      int applied = -1;
      ASSERT_EQ(1, jpegTransformBuffer(jpeg.data(), u32(jpeg.size()), kjpegTransformAuto, 0, 0, &applied, out.out()));
      EXPECT_EQ(c.applied, applied);
      // Without the reset flag the orientation is carried over as it was, even though the pixels
      // have been turned.
      EXPECT_EQ(c.orientation, orientationOf(out.bytes(), bigEndian));
    }
  }
  // Without EXIF data there is nothing to apply.
  Handle out;
  int applied = -1;
  ASSERT_EQ(1, jpegTransformBuffer(quadrants().data(), u32(quadrants().size()), kjpegTransformAuto, 0, 1, &applied,
                                   out.out()));
  EXPECT_EQ(0, applied);
  EXPECT_EQ(quadrants(), out.bytes());
}

TEST(JpegTransform, ResetOrientationRewritesTheCopiedSegment) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    // Other segments are copied as well.
    const std::string jpeg = withSegments(withExif(6, bigEndian), 2, segment(kAPP5, "keep me"));
    for (int transform : {int(kjpegTransformAuto), int(kjpegTransformRotate180)}) {
      Handle out;
      int applied = -1;
      ASSERT_EQ(1, jpegTransformBuffer(jpeg.data(), u32(jpeg.size()), transform, 0, 1, &applied, out.out()));
      EXPECT_EQ(transform == kjpegTransformAuto ? kjpegTransformRotate90 : transform, applied);
      // The reset applies to an explicitly chosen transform too, not just to the automatic one.
      EXPECT_EQ(1, orientationOf(out.bytes(), bigEndian));
      Handle kept;
      EXPECT_EQ(1, jpegReadMarkerDataBuffer(*out.get(), ommGetHdlSize(out.get()), kAPP5, nullptr, kept.out()));
      EXPECT_EQ("keep me", kept.bytes());
    }
    // Automatic transform of orientation 1 with reset: the data are copied.
    const std::string upright = withExif(1, bigEndian);
    Handle out;
    // Orientation 1 needs neither a transform nor a rewrite, so the result equals the input byte
    // for byte. `applied` may be null.
    ASSERT_EQ(1,
              jpegTransformBuffer(upright.data(), u32(upright.size()), kjpegTransformAuto, 0, 1, nullptr, out.out()));
    EXPECT_EQ(upright, out.bytes());
  }
}

TEST(JpegTransform, NoneCopiesTheDataUnchanged) {
  const std::string jpeg = withExif(6, false);
  Handle out;
  int applied = -1;
  // Trim and reset are both requested but have no effect with this code: orientation 6 stays in
  // the data.
  ASSERT_EQ(1, jpegTransformBuffer(jpeg.data(), u32(jpeg.size()), kjpegTransformNone, 1, 1, &applied, out.out()));
  EXPECT_EQ(0, applied);
  EXPECT_EQ(jpeg, out.bytes());
}

// 20 x 12 pixels leave partial blocks of 4 pixels at the right and bottom edges. Turned by 90
// degrees, the bottom edge becomes the left one, where a partial block cannot be stored properly,
// so trimming cuts 12 to 8. The old right edge becomes the bottom, where a partial block is
// allowed, so the height of 20 stays.
TEST(JpegTransform, TrimDropsThePartialEdgeBlocks) {
  const std::string jpeg = libraryEncode(std::string(20 * 12 * 3, '\x50'), 20, 12, TJPF_RGB);
  const struct {
    int trim;
    int width, height;
  } cases[] = {{0, 12, 20}, {1, 8, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trim);
    Handle out;
    ASSERT_EQ(
        1, jpegTransformBuffer(jpeg.data(), u32(jpeg.size()), kjpegTransformRotate90, c.trim, 0, nullptr, out.out()));
    const LibraryImage image = libraryDecode(out.bytes(), TJPF_RGB);
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(c.width, image.width);
    EXPECT_EQ(c.height, image.height);
  }
}

TEST(JpegTransform, RefusedCodesAndDamagedData) {
  // Codes below, just above and far above the fixed transforms; none of them is the automatic one.
  for (int transform : {-1, 8, 254}) {
    SCOPED_TRACE(transform);
    Handle out;
    EXPECT_EQ(0, jpegTransformBuffer(quadrants().data(), u32(quadrants().size()), transform, 0, 0, nullptr, out.out()));
    EXPECT_EQ(505u, takeError());
    // On failure the output handle stays null, so the caller has nothing to free.
    EXPECT_EQ(nullptr, out.get());
  }
  for (const std::string& damaged : {std::string("GIF89a, not a JPEG"), quadrants().substr(0, 200), std::string()}) {
    SCOPED_TRACE(damaged.size());
    const std::string copy = damaged;  // exact size: a read past the end is caught
    Handle out;
    EXPECT_EQ(0, jpegTransformBuffer(copy.data(), u32(copy.size()), kjpegTransformRotate90, 0, 1, nullptr, out.out()));
    EXPECT_EQ(nullptr, out.get());
  }
}

TEST(JpegTransformStream, TransformsIntoTheTruncatedDestination) {
  const std::string jpeg = withExif(8, true);
  // The buffer form supplies the expected bytes: both forms have to agree exactly.
  Handle expected;
  ASSERT_EQ(1, jpegTransformBuffer(jpeg.data(), u32(jpeg.size()), kjpegTransformAuto, 0, 1, nullptr, expected.out()));
  MemoryStream source, destination;
  source.bytes = jpeg;
  // Longer than the result, so leftover bytes would show if the destination were not cut to size.
  destination.bytes = std::string(100000, 'x');
  int applied = -1;
  ASSERT_EQ(1, jpegTransformStream(&source, kjpegTransformAuto, 0, 1, &applied, &destination));
  EXPECT_EQ(kjpegTransformRotate270, applied);
  EXPECT_EQ(expected.bytes(), destination.bytes);
  EXPECT_EQ(jpeg, source.bytes);
}

TEST(JpegTransformStream, NoneCopiesInSteps) {
  std::string data(20000, '\0');  // not parsed: any bytes are copied
  // A period of 251 does not line up with steps of a power of two, so repeating or skipping such a
  // step would change the data.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
  MemoryStream source, destination;
  source.bytes = data;
  destination.bytes = std::string(30000, 'x');
  int applied = -1;
  ASSERT_EQ(1, jpegTransformStream(&source, kjpegTransformNone, 0, 0, &applied, &destination));
  EXPECT_EQ(0, applied);
  EXPECT_EQ(data, destination.bytes);
}

TEST(JpegTransformStream, FailingStreams) {
  MemoryStream same;
  same.bytes = quadrants();
  // Source and destination must be different streams, since emptying the destination would destroy
  // the source. The call is refused before anything is written.
  EXPECT_EQ(0, jpegTransformStream(&same, kjpegTransformRotate90, 0, 0, nullptr, &same));
  EXPECT_EQ(505u, takeError());
  EXPECT_EQ(quadrants(), same.bytes);
  for (int transform : {int(kjpegTransformNone), int(kjpegTransformRotate90)}) {
    // Each stage has to be reported, including the flush, by which time all data have been
    // written. Only the read fails on the source; the other three fail on the destination. Copying
    // and transforming are tried separately.
    for (int failAt : {2, 6, 7, 8}) {  // destination setSize, source read, destination write, flush
      SCOPED_TRACE(testing::Message() << transform << " " << failAt);
      MemoryStream source, destination;
      source.bytes = quadrants();
      (failAt == 6 ? source : destination).failAt = failAt;
      EXPECT_EQ(0, jpegTransformStream(&source, transform, 0, 0, nullptr, &destination));
      uerResetError();
    }
  }
}

}  // namespace
