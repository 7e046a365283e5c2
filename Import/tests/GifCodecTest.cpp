// The GIF coding classes (GifCodec.h): the LZW decoder on hand-made code
// streams and on files of giflib and gifsicle, cut into sub-blocks and
// output buffers at random; the encoder's codes, blocks and failures, its
// output read back by giflib; the exact colour table; and NeuQuant, its
// lookup checked against a search over every neuron.

#include "GifCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "GifTestFiles.h"

namespace {

// Codes packed least significant bit first, each at its own size.
std::vector<u8> packCodes(const std::vector<std::pair<unsigned, unsigned>>& codes) {
  // Bits gather in `buffer` from the low end, and whole bytes leave from there. Codes 4, 1 and 5
  // at 3 bits give 4 | 1 << 3 | 5 << 6 = 0x14C, so the bytes are 0x4C and 0x01.
  std::vector<u8> bytes;
  u32 buffer = 0, bits = 0;
  for (const auto& [code, size] : codes) {
    buffer |= code << bits;
    bits += size;
    for (; bits >= 8; bits -= 8, buffer >>= 8) bytes.push_back(u8(buffer));
  }
  // The last byte is filled up with zero bits, which a reader must not take for another code.
  if (bits) bytes.push_back(u8(buffer));
  return bytes;
}

// After a refused call, `indices` holds only what the calls before it gave.
struct tDecoded {
  bool ok = true;
  std::vector<u8> indices;
};

// Decodes `data` in pieces of at most `piece` bytes into buffers of at
// most `room` indices, as many calls as it takes; piece or room 0 chooses
// sizes at random with `seed`.
tDecoded decodeInPieces(CGifCodecLZW* codec, const std::vector<u8>& data, u32 piece, u32 room, unsigned seed) {
  std::mt19937 random(seed);
  tDecoded decoded;
  size_t at = 0;
  // decodePart does not report the end of the picture here, so the loop ends after three calls in
  // a row that neither read nor wrote. A call that does either one starts the count again.
  for (int idle = 0; idle < 3;) {
    // Once the data is used up the size becomes 0, and the calls go on so that indices still held
    // back by a full output buffer can come out. A random piece has 1 to 255 bytes, the range of a
    // GIF sub-block.
    u32 size = u32(std::min<size_t>(piece ? piece : 1 + random() % 255, data.size() - at));
    std::vector<u8> out(room ? room : 1 + random() % 300);
    // Both counts go in as what is available and come back as what was used: `size` moves the read
    // position, `written` says how much of `out` is valid.
    u32 written = u32(out.size());
    if (!codec->decodePart(data.data() + at, &size, out.data(), &written, false)) {
      decoded.ok = false;
      return decoded;
    }
    at += size;
    decoded.indices.insert(decoded.indices.end(), out.begin(), out.begin() + written);
    idle = size == 0 && written == 0 ? idle + 1 : 0;
  }
  return decoded;
}

TEST(GifLZWDecoder, ThreeRootsBetweenClearAndEndAcrossSubBlocks) {
  // Initial size 2: clear 4, end 5; the third root fills code 7, so the end
  // code comes at 4 bits.
  const std::vector<u8> data = packCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}});
  // The five codes make the two bytes 0x8C 0x56, and the root 2 lies across both. Pieces of one
  // byte therefore make the decoder keep spare bits between calls, and room for one index makes it
  // stop and resume after each. The seed is not used, as neither size is 0.
  for (u32 piece : {1u, 2u, 100u}) {
    CGifCodecLZW codec(2);
    const tDecoded decoded = decodeInPieces(&codec, data, piece, 1, 7);
    ASSERT_TRUE(decoded.ok) << piece;
    EXPECT_EQ((std::vector<u8>{1, 2, 3}), decoded.indices) << piece;
  }
}

// One code stream at initial size 2 and its outcome. `indices` counts only when `ok` is true.
struct tStream {
  const char* name;
  std::vector<std::pair<unsigned, unsigned>> codes;
  bool ok;
  std::vector<u8> indices;
};

class GifLZWStreams : public ::testing::TestWithParam<tStream> {};

TEST_P(GifLZWStreams, DecodeOrFail) {
  const tStream& c = GetParam();
  CGifCodecLZW codec(2);
  const tDecoded decoded = decodeInPieces(&codec, packCodes(c.codes), 0, 0, 3);
  EXPECT_EQ(c.ok, decoded.ok);
  if (c.ok) {
    EXPECT_EQ(c.indices, decoded.indices);
  }
}

// Roots are 0 to 3, clear is 4, end is 5, so 6 is the first free code. After a clear and the root
// 1, code 7 has no entry and cannot be the next one, so it fails. Code 6 there means the previous
// string plus its own first index, 1 1, which gives 1, 1, 1 in all. With no previous string, at
// the start or just after a clear, code 6 has no meaning and fails.
INSTANTIATE_TEST_SUITE_P(
    Codes, GifLZWStreams,
    ::testing::Values(tStream{"CodeBeyondTheNextFree", {{4, 3}, {1, 3}, {7, 3}}, false, {}},
                      tStream{"StringNotYetInTheTable", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, true, {1, 1, 1}},
                      tStream{"NoClearCodeFirst", {{2, 3}, {3, 3}, {5, 3}}, true, {2, 3}},
                      tStream{"NextFreeCodeAsFirstCode", {{6, 3}, {5, 3}}, false, {}},
                      tStream{"NextFreeCodeFirstAfterAClear", {{4, 3}, {1, 3}, {4, 3}, {6, 3}}, false, {}},
                      tStream{"NothingAfterTheEnd", {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {3, 3}}, true, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifLZWDecoder, CallsAfterTheEndProduceNothing) {
  CGifCodecLZW codec(2);
  const std::vector<u8> data = packCodes({{4, 3}, {1, 3}, {5, 3}});
  // The helper calls the codec until it is idle, so the same object is already past its end code
  // when the next bytes arrive.
  ASSERT_EQ((std::vector<u8>{1}), decodeInPieces(&codec, data, 0, 0, 1).indices);
  const u8 more[] = {0x11, 0x22};
  u8 out[8];
  // `written` starts at the full room of 8, so the 0 expected below must have been set by the
  // call.
  u32 size = 2, written = 8;
  ASSERT_TRUE(codec.decodePart(more, &size, out, &written, true));
  EXPECT_EQ(0u, written);
}

// A decoder that counts the clear codes it meets (and its own start).
class CountingDecoder : public CGifCodecLZW {
 public:
  using CGifCodecLZW::CGifCodecLZW;
  // The count comes on top of the base class's own work, so this decoder gives the same indices as
  // a plain CGifCodecLZW.
  void clear() override {
    ++clears;
    CGifCodecLZW::clear();
  }
  int clears = 0;
};

// A flat picture repeats one index and so builds ever longer strings, while a random one makes
// many short strings and fills the code table quickly.
struct tPicture {
  unsigned width, height, colorBits;
  bool flat;
};

std::string describe(const tPicture& p) {
  return std::to_string(p.width) + "x" + std::to_string(p.height) + "x" + std::to_string(p.colorBits) +
         (p.flat ? " flat" : " random");
}

// The sizes run from a single pixel to 700000 pixels, and the larger random pictures need far more
// strings than the 4096 codes of a 12-bit table.
const tPicture kPictures[] = {{1, 1, 1, false},    {7, 3, 2, false},     {100, 70, 4, false},  {300, 200, 8, false},
                              {300, 200, 8, true}, {640, 480, 1, false}, {1000, 700, 8, false}};

TEST(GifLZWDecoder, DecodesEveryFileOfGiflibAndGifsicleAsGiflibDoes) {
  unsigned seed = 1;
  for (const tPicture& p : kPictures) {
    const tGifIndices picture = randomIndices(p.width, p.height, p.colorBits, p.flat, seed++);
    const std::vector<u8> byGiflib = giflibEncode(picture, p.colorBits);
    // giflib must first read back its own file, so that a later difference can be laid to the
    // codec or to gifsicle's rewriting.
    ASSERT_EQ(picture.indices, giflibDecode(byGiflib).indices);
    // gifsicle may also renumber the colours: its file is compared with
    // giflib's reading of it.
    for (const std::vector<u8>& file : {byGiflib, gifsicleRecode(byGiflib)}) {
      SCOPED_TRACE(describe(p));
      const tGifIndices expected = giflibDecode(file);
      // An unreadable file gives an empty picture from giflibDecode, and this check stops the test
      // before two empty results could agree.
      ASSERT_EQ(picture.indices.size(), expected.indices.size());
      const tGifImageData image = firstImageData(file);
      ASSERT_TRUE(CGifCodecLZW::acceptsCodeSize(image.minimumCodeSize));
      CountingDecoder codec(image.minimumCodeSize);
      // The sub-block lengths are taken out by joined(), since the decoder takes bare code bytes.
      // They are then cut anew at random places, unrelated to the file's own blocks.
      const tDecoded decoded = decodeInPieces(&codec, image.joined(), 0, 0, seed);
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(expected.indices, decoded.indices);
    }
  }
}

// ---- The encoder

struct tEncoding {
  // Both callbacks share this one context: giveRow reads the picture through it and takeBytes
  // gathers the output. The value -1 in a fail field matches no row or call, so nothing fails
  // unless a test sets it. `picture` is borrowed and must outlive the encoding.
  const tGifIndices* picture;
  unsigned row = 0;
  int failInputAtRow = -1;
  int failOutputAtCall = -1;
  int outputCalls = 0;
  int outputCallsAtInputFailure = -1;
  int callsAfterFailure = 0;
  bool failed = false;
  std::vector<u8> bytes;
};

int giveRow(u8* row, u32 size, void* context) {
  auto* e = static_cast<tEncoding*>(context);
  // The number of output calls so far is kept here, so a test can tell whether anything was
  // written after the input failed.
  if (int(e->row) == e->failInputAtRow) {
    e->outputCallsAtInputFailure = e->outputCalls;
    return 0;
  }
  // Rows are packed at the picture's width, while the encoder's buffer is longer. The rest is
  // filled with index 0, and an encoder that coded those bytes would give a picture that no longer
  // matches.
  std::copy_n(e->picture->indices.begin() + long(e->row) * e->picture->width, e->picture->width, row);
  std::fill(row + e->picture->width, row + size, u8(0));
  ++e->row;
  return 1;
}

int takeBytes(const u8* bytes, u32 count, void* context) {
  auto* e = static_cast<tEncoding*>(context);
  // The failing call itself is not counted as one after the failure, because `failed` is set only
  // below. Calls count from 0, so failOutputAtCall = 3 refuses the fourth.
  if (e->failed) ++e->callsAfterFailure;
  if (e->outputCalls++ == e->failOutputAtCall) {
    e->failed = true;
    return 0;
  }
  e->bytes.insert(e->bytes.end(), bytes, bytes + count);
  return 1;
}

bool encode(const tGifIndices& picture, unsigned codeSize, tEncoding* encoding) {
  encoding->picture = &picture;
  CGifCodecLZW codec(codeSize);
  // The row size is 3 more than the width, so the encoder has to keep the two apart.
  return codec.encodeImage(picture.width + 3, picture.width, picture.height, giveRow, takeBytes, encoding);
}

TEST(GifLZWEncoder, StartsWithTheCodeSizeAndAClearCodeOfOneBitMore) {
  for (const auto& [codeSize, clearBits] : {std::pair{2u, 3u}, {8u, 9u}}) {
    const tGifIndices picture = randomIndices(3, 1, codeSize, false, 5);
    tEncoding encoding;
    ASSERT_TRUE(encode(picture, codeSize, &encoding));
    ASSERT_GE(encoding.bytes.size(), 4u);
    EXPECT_EQ(codeSize, encoding.bytes[0]);
    // Byte 0 is the code size and byte 1 the length of the first block, so the codes begin at byte
    // 2. For code size 8 the clear code 256 has 9 bits: byte 2 is 0 and the lowest bit of byte 3
    // is 1.
    const u32 firstBits = u32(encoding.bytes[2]) | u32(encoding.bytes[3]) << 8;
    EXPECT_EQ(1u << codeSize, firstBits & ((1u << clearBits) - 1)) << codeSize;
  }
}

TEST(GifLZWEncoder, GiflibReadsBackEveryPictureInBlocksOf254) {
  unsigned seed = 100;
  for (const tPicture& p : kPictures) {
    SCOPED_TRACE(describe(p));
    const tGifIndices picture = randomIndices(p.width, p.height, p.colorBits, p.flat, seed++);
    // GIF has no initial code size below 2, so a picture of 1-bit indices is coded at 2 while its
    // colour table still has 2 entries.
    const unsigned codeSize = std::max(2u, p.colorBits);
    tEncoding encoding;
    ASSERT_TRUE(encode(picture, codeSize, &encoding));
    const std::vector<u8> file = wrapImageData(p.width, p.height, p.colorBits, encoding.bytes);
    EXPECT_EQ(picture.indices, giflibDecode(file).indices);
    const tGifImageData image = firstImageData(file);
    ASSERT_FALSE(image.blocks.empty());
    // Only the last block may be short. The bound is written as i + 1 < size so that no unsigned
    // subtraction is needed.
    for (size_t i = 0; i + 1 < image.blocks.size(); ++i) ASSERT_EQ(254u, image.blocks[i].size()) << i;
    EXPECT_LE(image.blocks.back().size(), 254u);
    EXPECT_EQ(0, encoding.bytes.back()) << "the zero-length block ends the data";
  }
}

TEST(GifLZWEncoder, AFullTableIsClearedAndTheCodesStartAgain) {
  // With 256 roots and two special codes, at most 3838 strings fit before 4096, and 120000 random
  // pixels need many more.
  const tGifIndices picture = randomIndices(400, 300, 8, false, 9);
  tEncoding encoding;
  ASSERT_TRUE(encode(picture, 8, &encoding));
  CountingDecoder codec(8);
  const tDecoded decoded =
      decodeInPieces(&codec, firstImageData(wrapImageData(400, 300, 8, encoding.bytes)).joined(), 0, 0, 2);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(picture.indices, decoded.indices);
  // The decoder's own start, the stream's first clear code, and the ones
  // the full table made.
  EXPECT_GT(codec.clears, 2);
}

TEST(GifLZWEncoder, AFailingCallbackFailsTheCallAndNoBlockFollows) {
  const tGifIndices picture = randomIndices(300, 200, 8, false, 11);
  tEncoding output;
  output.failOutputAtCall = 3;
  EXPECT_FALSE(encode(picture, 8, &output));
  EXPECT_EQ(0, output.callsAfterFailure);

  tEncoding input;
  input.failInputAtRow = 2;
  EXPECT_FALSE(encode(picture, 8, &input));
  // Equal counts mean that no pending block was flushed after the refused row. Had giveRow never
  // failed, the left side would still be -1 and the check would fail.
  EXPECT_EQ(input.outputCallsAtInputFailure, input.outputCalls);
}

TEST(GifLZWEncoder, RefusesAnIndexTheCodeSizeCannotHold) {
  // At code size 2 the roots are 0 to 3, and index 4 would be read as the clear code.
  tGifIndices picture{2, 1, {1, 4}};
  tEncoding encoding;
  EXPECT_FALSE(encode(picture, 2, &encoding));
}

// ---- The quantisers

std::vector<u8> rgbPixels(const std::vector<u32>& colors) {
  std::vector<u8> pixels;
  // A colour is 0xRRGGBB and goes out red first: 0x010203 becomes 1, 2, 3.
  for (u32 c : colors) pixels.insert(pixels.end(), {u8(c >> 16), u8(c >> 8), u8(c)});
  return pixels;
}

TEST(ExactGifColorTable, KeepsUpTo256ColoursInOrderOfFirstAppearance) {
  std::vector<u32> colors;
  // Red differs for each i, so these are 256 distinct colours whatever green and blue are.
  for (u32 i = 0; i < 256; ++i) colors.push_back((255 - i) << 16 | i << 8 | (i * 7 % 256));
  std::vector<u32> repeated = colors;
  // The second half repeats the colours backwards, so a table ordered by last appearance would
  // come out reversed.
  repeated.insert(repeated.end(), colors.rbegin(), colors.rend());
  CExactGifColorTable table;
  ASSERT_TRUE(table.createColorTable(rgbPixels(repeated).data(), u32(repeated.size() * 3), 24));
  ASSERT_EQ(256u, table.getColorCount());
  std::vector<tColorTableEntry> entries(256);
  table.getColorTable(entries.data());
  for (u32 i = 0; i < 256; ++i) {
    EXPECT_EQ(u8(colors[i] >> 16), entries[i].red) << i;
    EXPECT_EQ(u8(colors[i]), entries[i].blue) << i;
  }
  EXPECT_EQ(17, table.getColorIndex(u8(colors[17] >> 16), u8(colors[17] >> 8), u8(colors[17])));
  // Red 1 occurs only at i = 254, where green is 254, so this colour is not in the table.
  EXPECT_EQ(-1, table.getColorIndex(1, 2, 3));

  // The 257th colour makes the call fail, and the table must then be empty instead of keeping the
  // first 256 or the earlier result.
  colors.push_back(0x010203);
  EXPECT_FALSE(table.createColorTable(rgbPixels(colors).data(), u32(colors.size() * 3), 24));
  EXPECT_EQ(0u, table.getColorCount());
}

TEST(ExactGifColorTable, PassesOverTransparentPixelsAndSpreadsGrey) {
  CExactGifColorTable table;
  const u8 transparent[] = {1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_TRUE(table.createColorTable(transparent, sizeof transparent, 32));
  EXPECT_EQ(0u, table.getColorCount());

  // Pairs of grey and alpha: 9 opaque, 10 fully transparent, 9 almost transparent. Only alpha 0 is
  // passed over and the second 9 is a repeat, so one colour remains, found as 9, 9, 9.
  const u8 grey[] = {9, 255, 10, 0, 9, 1};
  ASSERT_TRUE(table.createColorTable(grey, sizeof grey, 16));
  ASSERT_EQ(1u, table.getColorCount());
  EXPECT_EQ(0, table.getColorIndex(9, 9, 9));
  EXPECT_FALSE(table.createColorTable(grey, sizeof grey, 8));
}

std::vector<tColorTableEntry> trained(const std::vector<u8>& pixels, int sampleFactor, CNeuralNetQuant* net) {
  // The steps depend on each other in this order. The table is copied out before inxbuild prepares
  // the lookup, and the tests use getColorIndex's results as positions in that copy, so the lookup
  // must keep the earlier numbering.
  std::vector<tColorTableEntry> table(CNeuralNetQuant::kNeurons);
  EXPECT_TRUE(net->initnet(pixels.data(), u32(pixels.size()), sampleFactor));
  EXPECT_TRUE(net->learn());
  EXPECT_TRUE(net->unbiasnet());
  EXPECT_TRUE(net->getColorTable(table.data()));
  EXPECT_TRUE(net->inxbuild());
  return table;
}

int distance(const tColorTableEntry& e, u8 red, u8 green, u8 blue) {
  // The operands are widened to int, so differences may be negative before abs. The largest sum is
  // 3 * 255 = 765.
  return std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
}

TEST(NeuralNetQuant, LearnsASmallPictureWithEverySample) {
  std::vector<u32> colors;
  for (int i = 0; i < 30; ++i) colors.push_back(i % 2 ? 0xFF0000 : 0x0000FF);
  CNeuralNetQuant net;
  const std::vector<tColorTableEntry> table = trained(rgbPixels(colors), 1, &net);
  // Training only moves neurons towards the samples, so the nearest entry is held to a tolerance
  // and not to the exact colour.
  EXPECT_LE(distance(table[size_t(net.getColorIndex(255, 0, 0))], 255, 0, 0), 24);
  EXPECT_LE(distance(table[size_t(net.getColorIndex(0, 0, 255))], 0, 0, 255), 24);
}

TEST(NeuralNetQuant, GivesTheSameTableTwiceWithinRangeAndLooksUpTheNearestNeuron) {
  std::mt19937 random(4);
  std::vector<u8> pixels(3 * 200 * 150);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    const u8 base = u8(random() % 6 * 50);
    pixels[i] = u8(base + random() % 20), pixels[i + 1] = u8(random() % 256), pixels[i + 2] = u8(255 - base);
  }
  pixels.insert(pixels.end(), 300, 255);  // white, which the rounding must keep within 255
  CNeuralNetQuant first, second;
  const std::vector<tColorTableEntry> table = trained(pixels, 3, &first);
  const std::vector<tColorTableEntry> again = trained(pixels, 3, &second);
  for (size_t i = 0; i < table.size(); ++i) {
    ASSERT_EQ(table[i].red, again[i].red) << i;
    ASSERT_EQ(table[i].green, again[i].green) << i;
    ASSERT_EQ(table[i].blue, again[i].blue) << i;
  }
  const tColorTableEntry& white = table[size_t(first.getColorIndex(255, 255, 255))];
  EXPECT_GE(std::min({white.red, white.green, white.blue}), 240) << "rounding near 255 does not wrap";
  for (int n = 0; n < 10000; ++n) {
    const u8 red = u8(random()), green = u8(random()), blue = u8(random());
    // 1000 lies above the largest possible distance of 765, so the first entry always replaces it.
    int nearest = 1000;
    for (const tColorTableEntry& e : table) nearest = std::min(nearest, distance(e, red, green, blue));
    const int index = first.getColorIndex(red, green, blue);
    ASSERT_GE(index, 0);
    // Distances are compared and not indexes, because two neurons may be equally near and either
    // is a right answer.
    ASSERT_EQ(nearest, distance(table[size_t(index)], red, green, blue)) << n;
  }
}

}  // namespace
