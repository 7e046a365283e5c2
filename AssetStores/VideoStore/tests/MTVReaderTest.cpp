// The MTV and NXV reader over files built by the tests from the formats'
// layouts: a header, then records of audio blocks of zeros (an NXV's first
// one holding its WAV header) and one frame of 16-bit pixels packed from a
// known image that changes with the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "MTVReader.h"
#include "PreviewPixels.h"
#include "TestStreams.h"
#include "VideoTestFile.h"
#include "VideoTmpFileHandling.h"

namespace mtv_reader_test {

// One frame takes 16 * 8 * 2 = 256 bytes. Both sides must stay below 256, because nxvFile writes
// them as single bytes.
constexpr u32 kWidth = 16, kHeight = 8;

// Overwrites in place, so the bytes after `offset` keep their positions as long as the text ends
// inside the string; a text running past the end would lengthen it. No terminator is written: the
// zeros already there serve as one.
void putText(std::string* bytes, size_t offset, const std::string& text) { bytes->replace(offset, text.size(), text); }

// The image of frame `frame`, its values already those that survive 5 or 6
// bits (the lowest bits cleared), top row first.
std::vector<u8> image(unsigned frame, bool sixGreenBits) {
  // The frame number shifts all three colours, so a reader that picks the wrong frame gives
  // different pixels. At x = 1, y = 2 of frame 3, red is 8 + 48 = 56, green 40 + 4 + 24 = 68 (64
  // when five bits are kept) and blue 24 + 72 = 96.
  std::vector<u8> rgb;
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      // Sums above 255 wrap, as the mask also drops the bits above the low eight: x = 15 of frame
      // 9 gives 264, stored as 8. Red therefore repeats after 16 frames, but green and blue only
      // after 32.
      rgb.push_back(u8((x * 8 + frame * 16) & 0xF8));
      rgb.push_back(u8((y * 20 + x * 4 + frame * 8) & (sixGreenBits ? 0xFC : 0xF8)));
      rgb.push_back(u8(((x + y) * 8 + frame * 24) & 0xF8));
    }
  }
  return rgb;
}

// The image packed into 16-bit pixels, the high byte first.
std::string packed(unsigned frame, bool sixGreenBits) {
  const std::vector<u8> rgb = image(frame, sixGreenBits);
  std::string bytes;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // The shifts drop just the bits that image() cleared, so packing loses nothing and a preview
    // can be compared for equality.
    const u32 red = rgb[i] >> 3, green = rgb[i + 1] >> (sixGreenBits ? 2 : 3), blue = rgb[i + 2] >> 3;
    // With six green bits the fields fill all 16 bits; with five, everything sits one bit higher
    // below red and bit 0 stays 0. The pixel (56, 68, 96) becomes 7 << 11 | 17 << 5 | 12 = 0x3A2C,
    // and (56, 64, 96) with five green bits becomes 7 << 11 | 8 << 6 | 12 << 1 = 0x3A18.
    const u32 pixel = sixGreenBits ? red << 11 | green << 5 | blue : red << 11 | green << 6 | blue << 1;
    bytes += char(pixel >> 8);
    bytes += char(pixel & 0xFF);
  }
  return bytes;
}

// The body that both formats share: per frame, `blocks` blocks of silence and then the pixels.
// Three blocks of 512 bytes and a frame of 256 make a record of 1792 bytes.
std::string records(unsigned count, unsigned blocks, bool sixGreenBits) {
  std::string bytes;
  for (unsigned f = 0; f < count; ++f)
    bytes += std::string(blocks * CMTVReader::kAudioBlockSize, '\0') + packed(f, sixGreenBits);
  return bytes;
}

// The defaults describe a valid file, so a test names just the fields it wants different and a
// failure can be put down to them. Designated initializers must follow the order of declaration,
// which matters when fields are moved. `frameSizeError` is added to the correct frame size.
struct tMTVHeader {
  u16 audioKilobits = 128;
  u8 greenBits = 6;
  u8 bitsPerPixel = 16;
  int frameSizeError = 0;
  u16 blocks = 3;
  u8 hours = 0, minutes = 0, seconds = 1;
  std::string tag = "TL";
  std::string date = "2000/03/01/00:00:00";
  unsigned records = 10;
};

// Writes the header fields at fixed offsets into a block of zeros and appends the records. The
// zeros matter: they follow "AMV" as part of the signature and close the 19-character date, which
// ends at offset 94.
std::string mtvFile(const tMTVHeader& header) {
  std::string bytes(CMTVReader::kHeaderSize, '\0');
  putText(&bytes, 0, "AMV");
  putLE(&bytes, 7, 0x12345678, 4);
  putText(&bytes, 11, "ACTIONS");
  putText(&bytes, 43, "MP3");
  putLE(&bytes, 46, header.audioKilobits, 2);
  putLE(&bytes, 48, 5, 1);
  putLE(&bytes, 49, header.greenBits, 1);
  putLE(&bytes, 50, 5, 1);
  putLE(&bytes, 51, header.bitsPerPixel, 1);
  putLE(&bytes, 52, kWidth, 2);
  putLE(&bytes, 54, kHeight, 2);
  putLE(&bytes, 56, u32(int(kWidth * kHeight * 2) + header.frameSizeError), 2);
  putLE(&bytes, 62, header.blocks, 2);
  putLE(&bytes, 71, header.hours, 1);
  putLE(&bytes, 72, header.minutes, 1);
  putLE(&bytes, 73, header.seconds, 1);
  putText(&bytes, 74, header.tag);
  putText(&bytes, 76, header.date);
  // `greenBits` goes into the header and also picks the packing, so the two agree for 5 and 6;
  // another value would be packed as five bits.
  return bytes + records(header.records, header.blocks, header.greenBits == 6);
}

// An NXV of `blocks` audio blocks per frame: 22050 Hz stereo 16-bit sound.
std::string nxvFile(u8 blocks, unsigned count, const std::string& version = "1.0.0") {
  std::string bytes(CMTVReader::kHeaderSize, '\0');
  putText(&bytes, 0, "NXV File");
  // The version fills offsets 12 to 16, so a file cut to 16 bytes lacks its last character.
  putText(&bytes, 12, version);
  putLE(&bytes, 20, kWidth, 1);
  putLE(&bytes, 21, kHeight, 1);
  putLE(&bytes, 23, 40, 1);
  putLE(&bytes, 40, blocks, 1);
  // The records must be there before the wave header is written, since that header overwrites
  // zeros of the first audio block. It needs at least one record with one block; otherwise offset
  // 520 would lie past the end and replace() would throw.
  bytes += records(count, blocks, true);
  putText(&bytes, 512, "RIFF");
  putText(&bytes, 520, "WAVEfmt ");
  // The fmt chunk: 16 bytes long, format 1 (PCM), two channels, 22050 samples and 22050 * 2 * 2 =
  // 88200 bytes a second. The fields after the byte rate stay zero.
  putLE(&bytes, 528, 16, 4);
  putLE(&bytes, 532, 1, 2);
  putLE(&bytes, 534, 2, 2);
  putLE(&bytes, 536, 22050, 4);
  putLE(&bytes, 540, 88200, 4);
  return bytes;
}

TEST(MTVReader, RecognisesBothSignatures) {
  // The short MTV cases give std::string an explicit length, because a plain literal would end at
  // its first 0 byte. They show that the signature is five bytes long, zeros included.
  const struct {
    const char* what;
    std::string bytes;
    int mtv, nxv;
  } cases[] = {
      {"an MTV", mtvFile({}), 1, 0},
      {"five bytes of MTV", std::string("AMV\0\0", 5), 1, 0},
      {"four bytes of MTV", std::string("AMV\0", 4), 0, 0},
      {"an NXV", nxvFile(4, 2), 0, 1},
      {"an NXV of another version", nxvFile(4, 2, "1.0.1"), 0, 0},
      {"an NXV cut before its version ends", nxvFile(4, 2).substr(0, 16), 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    EXPECT_EQ(item.mtv, CMTVReader::isMTV(&file)) << item.what;
    EXPECT_EQ(item.nxv, CMTVReader::isNXV(&file)) << item.what;
    CInterfacePtr<IDataStream> stream;
    // The same answers are expected from a bare stream. Nothing seeks between the two calls, so
    // isNXV has to be right wherever isMTV left the position.
    ASSERT_EQ(kcomSuccess, file.getDataStream(0, &stream));
    EXPECT_EQ(item.mtv, CMTVReader::isMTV(stream)) << item.what;
    EXPECT_EQ(item.nxv, CMTVReader::isNXV(stream)) << item.what;
  }
}

TEST(MTVReader, TheMTVHeaderGivesTheProperties) {
  CVideoTestFile file(mtvFile({}));
  // 512 + 10 * (1536 + 256) = 18432 bytes. Over the one second in the header that is 147456 bits a
  // second, of which 19456 remain for the video after 128000 of audio.
  const u64 size = CMTVReader::kHeaderSize + 10 * (3 * 512 + kWidth * kHeight * 2);
  double duration = 0, rate = 0;
  u32 bitRate = 0, videoBitRate = 0, width = 0, height = 0, sampleRate = 0, audioBitRate = 0, date = 7;
  u16 channels = 0;
  tMTVInfo info;
  ASSERT_EQ(1, CMTVReader::getMTVMetadata(&file, &duration, &bitRate, &rate, &videoBitRate, &width, &height, &channels,
                                          &sampleRate, &audioBitRate, &date, &info));
  // 128 / 4 / 3 in whole numbers.
  EXPECT_DOUBLE_EQ(10.0, rate);
  EXPECT_EQ(2, channels);
  EXPECT_EQ(44100u, sampleRate);
  EXPECT_EQ(128000u, audioBitRate);
  EXPECT_EQ(kWidth, width);
  EXPECT_EQ(kHeight, height);
  EXPECT_DOUBLE_EQ(1.0, duration);
  EXPECT_EQ(u32(size * 8), bitRate);
  EXPECT_EQ(u32(size * 8 - 128000), videoBitRate);
  // Midnight of 1 March 2000 in seconds since 1970: 11017 days of 86400 seconds.
  EXPECT_EQ(951868800u, date);
  EXPECT_EQ(5, info.redBits);
  EXPECT_EQ(6, info.greenBits);
  EXPECT_EQ(5, info.blueBits);
  EXPECT_EQ(3, info.blocksPerFrame);

  // A file that takes less than its audio leaves the video no share.
  CVideoTestFile longer(mtvFile({.audioKilobits = 64, .hours = 1, .seconds = 5}));
  // Outputs that are not wanted may be null. At 64 kilobits the sound is expected to be mono, and
  // the rate is 64 / 4 / 3 = 5 in whole numbers.
  ASSERT_EQ(1, CMTVReader::getMTVMetadata(&longer, &duration, &bitRate, &rate, &videoBitRate, nullptr, nullptr,
                                          &channels, nullptr, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(3605.0, duration);
  EXPECT_EQ(1, channels);
  EXPECT_DOUBLE_EQ(5.0, rate);
  // 147456 bits over 3605 seconds are about 40 a second, far below the 64000 of audio. An unsigned
  // subtraction would wrap to a huge rate here, so the result must stop at 0.
  EXPECT_EQ(0u, videoBitRate);
}

TEST(MTVReader, BrokenMTVHeadersFail) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a frame size one byte more", mtvFile({.frameSizeError = 1})},
      {"a frame size one byte less", mtvFile({.frameSizeError = -1})},
      {"an audio rate of 96", mtvFile({.audioKilobits = 96})},
      {"15 bits per pixel", mtvFile({.bitsPerPixel = 15})},
      {"no audio blocks", mtvFile({.blocks = 0})},
      {"no tag at 74", mtvFile({.tag = "TM"})},
      {"no ACTIONS",
       [] {
         // tMTVHeader has no field for this text, so the finished file is changed, in a lambda
         // called on the spot.
         std::string bytes = mtvFile({});
         bytes[11] = 'a';
         return bytes;
       }()},
      {"a header cut at 511 bytes", mtvFile({}).substr(0, 511)},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    // Width is all that is asked for, yet a wrong tag or audio rate must still fail: these checks
    // do not depend on which outputs the caller wants.
    u32 width = 0;
    EXPECT_EQ(0, CMTVReader::getMTVMetadata(&file, nullptr, nullptr, nullptr, nullptr, &width, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr))
        << item.what;
  }
}

TEST(MTVReader, CreationDates) {
  // The accepted range runs from the start of 1970 to the end of 2099. The last second,
  // 4102444799, does not fit a signed 32-bit integer, so the seconds must stay unsigned. The pair
  // around 1 March 2000 checks the leap day: the two values differ by 1.
  const struct {
    const char* date;
    int ok;
    u32 seconds;
  } cases[] = {
      {"1970/01/01/00:00:00", 1, 0},           {"2000/03/01/00:00:00", 1, 951868800},
      {"2000/02/29/23:59:59", 1, 951868799},   {"1999/12/31/12:30:15", 1, 946643415},
      {"2099/12/31/23:59:59", 1, 4102444799u}, {"2000/13/01/00:00:00", 0, 0},
      {"2000/00/01/00:00:00", 0, 0},           {"1969/12/31/23:59:59", 0, 0},
      {"2100/01/01/00:00:00", 0, 0},           {"2000/01/32/00:00:00", 0, 0},
      {"2000/01/01/24:00:00", 0, 0},           {"2000/01/01/00:60:00", 0, 0},
      {"2000/01/01/00:00:60", 0, 0},           {"2000-01-01/00:00:00", 0, 0},
      {"2000/01/01/00:00:0a", 0, 0},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(mtvFile({.date = item.date}));
    // 7 is a marker: after a refused date it must still be there, so a failure leaves the caller's
    // value alone.
    u32 seconds = 7;
    EXPECT_EQ(item.ok, CMTVReader::getMTVMetadata(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, &seconds, nullptr))
        << item.date;
    EXPECT_EQ(item.ok ? item.seconds : 7u, seconds) << item.date;
    // Not asked for, a bad date does not matter.
    EXPECT_EQ(1, CMTVReader::getMTVMetadata(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr))
        << item.date;
  }
  // A date needs its closing 0 byte.
  CVideoTestFile unterminated("2000/03/01/00:00:00");
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, unterminated.getDataStream(0, &stream));
  // readMTVCreationDate gets a stream and no offset, so the position is set to the date first. The
  // stream ends right after the 19 characters, where a whole header would supply a 0.
  ASSERT_EQ(kcomSuccess, stream->setPos(0));
  u32 seconds = 0;
  EXPECT_EQ(0, CMTVReader::readMTVCreationDate(stream, &seconds));
}

// Fixes the row width for the tests below. The `::` is needed, since this function hides the
// global one of the same name inside the namespace.
std::vector<u8> upsideDown(const std::vector<u8>& rgb) { return ::upsideDown(rgb, kWidth); }

TEST(MTVReader, PreviewsExpandTheFramesPixels) {
  const struct {
    const char* what;
    u8 greenBits;
    u32 seconds;
    int bottomUp;
    unsigned frame;
  } cases[] = {
      {"frame 3, six green bits", 6, 3, 0, 3},   {"frame 3, five green bits", 5, 3, 0, 3},
      {"frame 3, bottom row first", 6, 3, 1, 3}, {"frame 0", 6, 0, 0, 0},
      {"after the last frame", 5, 100, 0, 9},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(mtvFile({.greenBits = item.greenBits}));
    tMTVInfo info;
    ASSERT_EQ(1, CMTVReader::getMTVMetadata(&file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, &info));
    IPixmap* preview = nullptr;
    // A rate of 1.0 is passed instead of the file's 10, so the seconds equal the frame number.
    // Second 100 lies past the ten frames and must give the last, number 9.
    ASSERT_EQ(1, CMTVReader::getMTVPreview(&file, &preview, 1.0, kWidth, kHeight, info, item.seconds, item.bottomUp))
        << item.what;
    // The expected values have zeros in their low bits, so a five-bit 7 must come back as 56, not
    // as the 57 that repeating its top bits below would give.
    const std::vector<u8> expected = image(item.frame, item.greenBits == 6);
    EXPECT_EQ(item.bottomUp ? upsideDown(expected) : expected, previewRGB(preview, kWidth, kHeight)) << item.what;
  }
}

TEST(MTVReader, PreviewsRefuseWhatTheyCannotShow) {
  CVideoTestFile file(mtvFile({}));
  // These values match the file, so a case fails for the one value it changes. At 1000 by 1000, a
  // frame would need 2000000 bytes from a file of 18432.
  const tMTVInfo good{5, 6, 5, 3, 0};
  const struct {
    const char* what;
    tMTVInfo info;
    u32 width, height;
  } cases[] = {
      {"four green bits", {5, 4, 5, 3, 0}, kWidth, kHeight},
      {"six red bits", {6, 6, 5, 3, 0}, kWidth, kHeight},
      {"no audio blocks", {5, 6, 5, 0, 0}, kWidth, kHeight},
      {"no width", good, 0, kHeight},
      {"no height", good, kWidth, 0},
      {"frames larger than the file", good, 1000, 1000},
  };
  for (const auto& item : cases) {
    IPixmap* preview = nullptr;
    EXPECT_EQ(0, CMTVReader::getMTVPreview(&file, &preview, 1.0, item.width, item.height, item.info, 0, 0))
        << item.what;
    // A refusal must leave the caller's pointer null, not pointing to a half-made pixmap.
    EXPECT_EQ(nullptr, preview) << item.what;
  }
}

TEST(MTVReader, TheNXVHeaderAndItsWaveGiveTheProperties) {
  const unsigned count = 20;
  CVideoTestFile file(nxvFile(4, count));
  // 512 + 20 * (2048 + 256) = 46592 bytes. The duration comes from the frames, 20 / 8 = 2.5
  // seconds, which makes 149094 bits a second. The audio alone is 88200 * 8 = 705600, so the
  // video's share is 0.
  const u64 size = CMTVReader::kHeaderSize + count * (4 * 512 + kWidth * kHeight * 2);
  double duration = 0, rate = 0;
  u32 bitRate = 0, videoBitRate = 0, width = 0, height = 0, sampleRate = 0, audioBitRate = 0;
  u16 channels = 0;
  tMTVInfo info;
  ASSERT_EQ(1, CMTVReader::getNXVMetadata(&file, &duration, &bitRate, &rate, &videoBitRate, &width, &height, &channels,
                                          &sampleRate, &audioBitRate, &info));
  EXPECT_DOUBLE_EQ(8.0, rate);
  EXPECT_DOUBLE_EQ(2.5, duration);
  EXPECT_EQ(kWidth, width);
  EXPECT_EQ(kHeight, height);
  EXPECT_EQ(2, channels);
  EXPECT_EQ(22050u, sampleRate);
  EXPECT_EQ(705600u, audioBitRate);
  EXPECT_EQ(u32(size * 8 / 2.5), bitRate);
  EXPECT_EQ(0u, videoBitRate);
  EXPECT_EQ(5, info.redBits);
  EXPECT_EQ(6, info.greenBits);
  EXPECT_EQ(5, info.blueBits);
  EXPECT_EQ(4, info.blocksPerFrame);
  EXPECT_EQ(count, info.records);

  IPixmap* preview = nullptr;
  ASSERT_EQ(1, CMTVReader::getMTVPreview(&file, &preview, rate, width, height, info, 2, 0));
  // Second 2 at 8 frames a second is frame 16. Its red equals that of frame 0 because 16 * 16
  // wraps to 0, but green and blue differ by 128, so the comparison still tells the two apart.
  EXPECT_EQ(image(16, true), previewRGB(preview, kWidth, kHeight));
}

TEST(MTVReader, BrokenNXVHeadersFail) {
  // Overwrites one byte of a valid two-frame file, leaving the rest intact.
  const auto changed = [](size_t offset, char value) {
    std::string bytes = nxvFile(4, 2);
    bytes[offset] = value;
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no width", changed(20, 0)},
      {"no height", changed(21, 0)},
      {"no audio blocks", changed(40, 0)},
      {"no RIFF at 512", changed(512, 'X')},
      {"no fmt at 524", changed(524, 'X')},
      {"a wave header cut", nxvFile(4, 2).substr(0, 540)},
      {"an MTV", mtvFile({})},
  };
  for (const auto& item : cases) {
    CVideoTestFile file(item.bytes);
    u32 width = 0;
    EXPECT_EQ(0, CMTVReader::getNXVMetadata(&file, nullptr, nullptr, nullptr, nullptr, &width, nullptr, nullptr,
                                            nullptr, nullptr, nullptr))
        << item.what;
  }
}

// The raw frames of both formats: MTV rows top first, NXV rows bottom
// first, an index past the last frame giving the last.
TEST(MTVReader, RawFramesOfBothFormats) {
  // The last case passes the largest 64-bit index. Multiplied by its record of 2 * 512 + 256 =
  // 1280 bytes it would wrap, so the index has to be limited to the last frame before an offset is
  // computed from it.
  const struct {
    const char* what;
    std::string file;
    u32 kind;
    u8 greenBits;
    u64 index;
    unsigned frame;
  } cases[] = {
      {"MTV frame 4", mtvFile({}), CVideoTmpFileHandling::kFrameMTV, 6, 4, 4},
      {"MTV of five green bits", mtvFile({.greenBits = 5}), CVideoTmpFileHandling::kFrameMTV, 5, 2, 2},
      {"MTV past its last frame", mtvFile({}), CVideoTmpFileHandling::kFrameMTV, 6, 1000, 9},
      {"NXV frame 1", nxvFile(2, 5), CVideoTmpFileHandling::kFrameNXV, 6, 1, 1},
      {"NXV past its last frame", nxvFile(2, 5), CVideoTmpFileHandling::kFrameNXV, 6, ~u64(0), 4},
  };
  for (const auto& item : cases) {
    MemoryStream stream;
    stream.bytes = item.file;
    // The blocks per frame must match how each file was built, 3 for MTV and 2 for NXV, or the
    // pixels would be read from the wrong place. The u16 cast is required: braces do not allow
    // narrowing from an int known only at run time.
    const tMTVInfo2 info{5, item.greenBits, 5, u16(item.file.compare(0, 3, "AMV") == 0 ? 3 : 2), 0};
    // The caller supplies the buffer: three bytes a pixel, 384 in all, rows without padding.
    std::vector<u8> rgb(kWidth * kHeight * 3);
    ASSERT_EQ(kcomSuccess, CVideoTmpFileHandling::getFrame(&stream, kWidth, kHeight, item.kind, item.index, info, {},
                                                           rgb.data()))
        << item.what;
    const std::vector<u8> expected = image(item.frame, item.greenBits == 6);
    EXPECT_EQ(item.kind == CVideoTmpFileHandling::kFrameNXV ? upsideDown(expected) : expected, rgb) << item.what;
  }
  // A header without records has no last frame to fall back on, so even index 0 must fail, with a
  // valid block count as well as with none.
  MemoryStream header;
  header.bytes = mtvFile({.records = 0});
  std::vector<u8> rgb(kWidth * kHeight * 3);
  EXPECT_NE(kcomSuccess, CVideoTmpFileHandling::getFrame(&header, kWidth, kHeight, CVideoTmpFileHandling::kFrameMTV, 0,
                                                         tMTVInfo2{5, 6, 5, 3, 0}, {}, rgb.data()));
  EXPECT_NE(kcomSuccess, CVideoTmpFileHandling::getFrame(&header, kWidth, kHeight, CVideoTmpFileHandling::kFrameMTV, 0,
                                                         tMTVInfo2{5, 6, 5, 0, 0}, {}, rgb.data()));
}

}  // namespace mtv_reader_test
