// Finding, writing, joining and deleting the marker segments of JPEG data,
// and refusing malformed data without reading past it.

#include "jpegMarkers.h"

#include <gtest/gtest.h>

#include <string>

#include "ImageTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr u8 kAPP1 = 0xE1, kAPP5 = 0xE5, kCOM = 0xFE;

// A small gray JPEG made by the system library: SOI, JFIF APP0, tables,
// frame, scan.
const std::string& plainJpeg() {
  // Encoded once and shared, so that tests can compare offsets and whole byte strings against the
  // same data.
  static const std::string jpeg = libraryEncode(std::string(16 * 16, '\x60'), 16, 16, TJPF_GRAY);
  return jpeg;
}

// The same without its APP0 segment.
std::string withoutAPP0() { return std::string("\xFF\xD8", 2) + plainJpeg().substr(behindJFIF(plainJpeg())); }

std::string bytesOf(const std::string& data, size_t size) { return data.substr(0, size); }

// Returns the function's own result and overwrites `data` in either case, with an empty string if
// nothing was found.
int readMarkerData(const std::string& jpeg, u8 marker, const char* signature, std::string* data) {
  // An exact-size copy, so that a read past the end is caught.
  const std::string copy = jpeg;
  Handle out;
  const int found = jpegReadMarkerDataBuffer(copy.data(), u32(copy.size()), marker, signature, out.out());
  *data = out.bytes();
  return found;
}

TEST(JpegMarkers, OffsetBehindMarker) {
  const std::string jpeg = withSegments(plainJpeg(), behindJFIF(plainJpeg()),
                                        segment(kAPP5, std::string("one\0data", 8)) + segment(kAPP5, "two"));
  // The first segment takes 2 marker bytes, 2 length bytes and 8 payload bytes, together 12. The
  // payload "two" makes the second one 7 bytes long, hence second + 7 below.
  const size_t first = behindJFIF(plainJpeg()), second = first + 12;
  const struct {
    const char* name;
    u8 marker;
    std::string signature;
    int found;
    // The offset behind the first matching segment. If none matches, it is 2, the place right
    // behind start-of-image, and the call still succeeds with `found` 0.
    u32 offset;
  } cases[] = {
      {"APP0", 0xE0, "", 1, u32(first)},
      {"first of two", kAPP5, "", 1, u32(second)},
      {"by signature", kAPP5, "two", 1, u32(second + 7)},
      {"signature longer than the payload", kAPP5, "twofold", 0, 2},
      {"absent marker", kAPP1, "", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle(jpeg);
    int found = -1;
    u32 offset = 0;
    ASSERT_EQ(1, jpegGetOffsetBehindMarker(handle.get(), c.marker, c.signature.data(), u32(c.signature.size()), &found,
                                           &offset));
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.offset, offset);
  }
}

// A segment's length field holds at most 65535 and counts its own 2 bytes. With the 14 signature
// bytes repeated in each segment, 65535 - 2 - 14 = 65519 data bytes fit, which leaves 70000 -
// 65519 = 4481 for the second.
TEST(JpegMarkers, WriteSplitsBehindAPP0AndReadJoinsBack) {
  const std::string signature("Velmora-Alpha\0", 14);  // 14 bytes with its zero
  std::string data(70000, '\0');
  // Adding i / 256 makes each run of 256 bytes differ from the one before, so a lost or swapped
  // piece does not go unnoticed.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 + i / 256);
  Handle handle(plainJpeg());
  ASSERT_EQ(1, jpegWriteMarkerDataBuffer(handle.get(), kAPP5, signature.data(), u32(signature.size()), data.data(),
                                         u32(data.size())));
  const std::string written = handle.bytes();
  // Two segments of 65519 and 4481 data bytes right behind APP0.
  const size_t first = behindJFIF(plainJpeg()), second = first + 2 + 2 + 14 + 65519;
  EXPECT_EQ(std::string("\xFF\xE5\xFF\xFF", 4), written.substr(first, 4));
  EXPECT_EQ(signature, written.substr(first + 4, 14));
  EXPECT_EQ(data.substr(0, 65519), written.substr(first + 18, 65519));
  EXPECT_EQ(std::string("\xFF\xE5", 2), written.substr(second, 2));
  // segmentLength includes the 2 marker bytes, the length field in the file does not; hence the
  // subtraction. The field holds 2 + 14 + 4481 = 4497.
  EXPECT_EQ(2u + 14 + 4481, segmentLength(written, second) - 2);
  EXPECT_EQ(plainJpeg().substr(first), written.substr(second + 2 + 2 + 14 + 4481));

  std::string joined;
  // The reader takes the signature as a C string and matches its ending zero too. The 14 bytes
  // written are therefore found by a 13-character name, and none of them end up in the data.
  ASSERT_EQ(1, readMarkerData(written, kAPP5, "Velmora-Alpha", &joined));
  EXPECT_EQ(data, joined);
  EXPECT_TRUE(libraryDecode(written, TJPF_GRAY).decoded);
}

TEST(JpegMarkers, WriteWithoutAPP0GoesBehindStartOfImage) {
  Handle handle(withoutAPP0());
  // Without a signature the payload is the data alone.
  ASSERT_EQ(1, jpegWriteMarkerDataBuffer(handle.get(), kCOM, nullptr, 0, "note", 4));
  EXPECT_EQ(std::string("\xFF\xD8", 2) + segment(kCOM, "note") + withoutAPP0().substr(2), handle.bytes());

  Handle unchanged(plainJpeg());
  // Empty data count as success but write no segment, not even one holding just the signature.
  EXPECT_EQ(1, jpegWriteMarkerDataBuffer(unchanged.get(), kCOM, "sig", 3, "", 0));
  EXPECT_EQ(plainJpeg(), unchanged.bytes());
}

TEST(JpegMarkers, ReadJoinsInOrderAcrossOtherSegments) {
  // Only three of the six segments may contribute: the others differ in marker (COM, APP1) or in
  // signature ("other"). The last match has nothing behind its signature and adds no bytes.
  const std::string jpeg =
      withSegments(plainJpeg(), behindJFIF(plainJpeg()),
                   segment(kAPP5, std::string("sig\0first ", 10)) + segment(kCOM, "between") +
                       segment(kAPP5, std::string("other\0no", 8)) + segment(kAPP1, std::string("sig\0no", 6)) +
                       segment(kAPP5, std::string("sig\0second", 10)) + segment(kAPP5, std::string("sig\0", 4)));
  std::string joined;
  ASSERT_EQ(1, readMarkerData(jpeg, kAPP5, "sig", &joined));
  EXPECT_EQ("first second", joined);
  // Without a signature, whole payloads.
  ASSERT_EQ(1, readMarkerData(jpeg, kCOM, nullptr, &joined));
  EXPECT_EQ("between", joined);
  // Nothing found, or only empty payloads: no data and no error.
  EXPECT_EQ(0, readMarkerData(jpeg, kAPP5, "none", &joined));
  // This segment lies at offset 2, in front of APP0, so reading does not depend on APP0 coming
  // first.
  EXPECT_EQ(
      0, readMarkerData(withSegments(plainJpeg(), 2, segment(kAPP5, std::string("sig\0", 4))), kAPP5, "sig", &joined));
  EXPECT_EQ("", joined);
  // A result of 0 alone does not tell absent data from malformed data; the error code does.
  EXPECT_EQ(0u, takeError());
}

TEST(JpegMarkers, DeleteRemovesOnlyMatchingSegmentsBeforeTheScan) {
  const std::string app5a = segment(kAPP5, std::string("sig\0a", 5)), app5b = segment(kAPP5, std::string("sig\0b", 5));
  const std::string other = segment(kAPP5, std::string("other", 5));
  const size_t behind = behindJFIF(plainJpeg());
  // Bytes behind start-of-scan that look like a matching segment stay.
  const std::string scanData = app5a;
  const std::string jpeg = withSegments(plainJpeg(), behind, app5a + other + app5b) + scanData;
  {
    Handle handle(jpeg);
    // The length of 4 includes the literal's ending zero, so the signature compared is "sig" with
    // its terminator.
    ASSERT_EQ(1, jpegDeleteJPEGMarkerData(handle.get(), kAPP5, "sig", 4));
    // Both matches go although a foreign segment lies between them, and that one moves up
    // unchanged.
    EXPECT_EQ(withSegments(plainJpeg(), behind, other) + scanData, handle.bytes());
  }
  {
    Handle handle(jpeg);
    // A null signature of length 0 matches each APP5 segment, whatever its payload.
    ASSERT_EQ(1, jpegDeleteJPEGMarkerData(handle.get(), kAPP5, nullptr, 0));
    EXPECT_EQ(plainJpeg() + scanData, handle.bytes());
    EXPECT_TRUE(libraryDecode(plainJpeg(), TJPF_GRAY).decoded);
  }
}

// Malformed data: every function refuses them with error 1003, changes no
// handle and reads nothing past the data.
TEST(JpegMarkers, MalformedDataAreRefused) {
  const std::string& jpeg = plainJpeg();
  const size_t scan = jpeg.find("\xFF\xDA");
  ASSERT_NE(std::string::npos, scan);
  // A length field counts itself, so 1 is too small to be valid. In "length past the end" the
  // field says 0x0100 = 256 while only 3 payload bytes follow. The last two cases have intact
  // segments but lack a complete start-of-scan marker.
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "\xFF"},
      {"no start-of-image", "\xFF\xD9" + jpeg.substr(2)},
      {"no 0xFF where a marker belongs", std::string("\xFF\xD8\x00\xE0", 4) + jpeg.substr(4)},
      {"length below 2", std::string("\xFF\xD8\xFF\xE5\x00\x01", 6) + jpeg.substr(2)},
      {"length past the end", std::string("\xFF\xD8\xFF\xE5\x01\x00xyz", 9)},
      {"length field cut", "\xFF\xD8\xFF\xE5\x01"},
      {"fixed-length marker cut", "\xFF\xD8\xFF\xDD\x00\x04\x00"},
      {"ends before start-of-scan", jpeg.substr(0, scan)},
      {"ends inside the start-of-scan marker", jpeg.substr(0, scan + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data;
    EXPECT_EQ(0, readMarkerData(c.data, kAPP5, nullptr, &data));
    EXPECT_EQ(1003u, takeError());
    // One handle serves all three calls below, so the comparison at the end shows that none of
    // them changed it.
    Handle handle(c.data);
    int found = -1;
    u32 offset = 0;
    EXPECT_EQ(0, jpegGetOffsetBehindMarker(handle.get(), kAPP1, nullptr, 0, &found, &offset));
    EXPECT_EQ(1003u, takeError());
    // Starting from -1, this shows that `found` is set to 0 even when the data are refused.
    EXPECT_EQ(0, found);
    EXPECT_EQ(0, jpegDeleteJPEGMarkerData(handle.get(), kAPP5, nullptr, 0));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(0, jpegWriteMarkerDataBuffer(handle.get(), kAPP5, nullptr, 0, "data", 4));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(c.data, handle.bytes());
  }
}

TEST(JpegMarkers, EveryCutBeforeTheScanIsMalformed) {
  // The segment 0xFF 0xDD sets a restart interval: length 4, value 16. The cuts thus fall into
  // three kinds of segments besides the encoder's own.
  const std::string jpeg = withSegments(plainJpeg(), 2,
                                        segment(kAPP5, std::string("sig\0data", 8)) +
                                            std::string("\xFF\xDD\x00\x04\x00\x10", 6) + segment(kCOM, "comment"));
  const size_t scan = jpeg.find("\xFF\xDA");
  for (size_t length = 0; length < jpeg.size(); ++length) {
    SCOPED_TRACE(length);
    std::string data;
    const int found = readMarkerData(bytesOf(jpeg, length), kAPP5, "sig", &data);
    // Success begins once both bytes of the start-of-scan marker are there, at scan + 2. A cut
    // shortly before it fails even though the APP5 segment is complete, because the whole header
    // has to parse. Cuts behind it do no harm, as the scan itself is not examined.
    EXPECT_EQ(length >= scan + 2 ? 1 : 0, found);
    Handle handle(bytesOf(jpeg, length));
    EXPECT_EQ(length >= scan + 2 ? 1 : 0, jpegDeleteJPEGMarkerData(handle.get(), kCOM, nullptr, 0));
    // The short lengths leave an error that is not checked here; it must not carry over into the
    // next round.
    uerResetError();
  }
}

}  // namespace
