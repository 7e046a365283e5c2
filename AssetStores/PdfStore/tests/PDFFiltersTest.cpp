// The byte filters and the predictors: ASCII85 and ASCIIHex texts, RunLength
// runs, LZW code streams from the test's own encoder, Flate streams made by
// zlib, rows encoded here with the TIFF and PNG predictors, and the output
// limit against inputs that expand without end.

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <vector>

#include "DecodeParams.h"
#include "FilterTestSupport.h"

namespace {

using std::string;

// An `expected` of nullopt means the filter must fail, while an empty string would mean success
// with no output. Inputs are std::string so that they can hold zero bytes.
struct tTextCase {
  const char* name;
  tFilterFunction filter;
  string input;
  std::optional<string> expected;
};

TEST(PDFFiltersTest, TextAndRunLengthFiltersDecodeOrFailAsTheirFormatsSay) {
  // Giving all three the one function type lets a single table mix cases of different filters.
  const tFilterFunction a85 = decodeASCII85, hex = decodeASCIIHex, rl = decodeRunLength;
  // In the first row G^4T and the added u make 0x78797A3D; the last byte comes from the padding
  // and is dropped, which leaves xyz. The group uuuuu is 85^5 - 1 = 4437053124, more than 32 bits
  // hold. In RunLength a length byte 0xFE repeats the next byte 257 - 254 = 3 times, and 0x80 ends
  // the data, so zz is not read. \x02 stands in a literal of its own because a hex escape would
  // also swallow the digits a, b and c after it.
  const tTextCase cases[] = {
      {"a85 final group of four completed with u", a85, "G^4T~>", string("xyz")},
      {"a85 whole group", a85, "9jqo^~>", string("Man ")},
      {"a85 z between groups", a85, "z9jqo^~>", string("\0\0\0\0Man ", 8)},
      {"a85 white space skipped", a85, " 9j\tq\r\no^\f~>", string("Man ")},
      {"a85 z inside a group", a85, "9jzqo^~>", std::nullopt},
      {"a85 byte outside ! to u", a85, "9jqo{~>", std::nullopt},
      {"a85 group above 32 bits", a85, "uuuuu~>", std::nullopt},
      {"a85 single final character ignored", a85, "9jqo^9~>", string("Man ")},
      {"a85 nothing read after ~", a85, "9jqo^~>{{{", string("Man ")},
      {"a85 without end mark", a85, "9jqo^", string("Man ")},
      {"hex pairs", hex, "48656C6C6F>", string("Hello")},
      {"hex final digit completed with 0", hex, "414>", string("\x41\x40")},
      {"hex lower case and white space", hex, "4 8\n6c>", string("Hl")},
      {"hex invalid digit", hex, "41G1", std::nullopt},
      {"hex nothing read after >", hex, "41>G", string("A")},
      {"rl literal, repeat and end", rl,
       "\x02"
       "abc\xFE"
       "x\x80"
       "zz",
       string("abcxxx")},
      {"rl ends with the data", rl, string("\x00q\xFF!", 4), string("q!!")},
      {"rl literal past the end keeps the bytes present", rl,
       "\x05"
       "ab",
       string("ab")},
      {"rl repeat without its byte", rl, string("\x00q\xFD", 3), string("q")},
  };
  for (const tTextCase& c : cases) {
    // Comparing the optionals keeps a failure apart from an empty result.
    EXPECT_EQ(c.expected, filtered(c.filter, c.input)) << c.name;
  }
}

// ---- LZW

// The test's encoder: a dictionary of strings, codes written most
// significant bit first. The width grows after the entry it has just added
// is one of the switch points: 511, 1023 and 2047 with early change, 512,
// 1024 and 2048 without.
class CLZWEncoder {
 public:
  struct tOptions {
    bool earlyChange = true;
    // The count runs over the whole stream and does not restart at a clear code.
    size_t clearAfterCodes = 0;  // a clear code after so many codes; 0 never
    // When false, the full table stays in use and the codes remain 12 bits wide to the end.
    bool clearWhenFull = true;
  };
  explicit CLZWEncoder(const tOptions& options) : m_options(options) {}

  // Greedy longest match: `prefix` is the code of the string matched so far, -1 before the first
  // byte. "AAA" gives 256, 65, 258, 257: the second A misses and defines 258 as AA, the third
  // extends the match to 258. Use a new encoder for each stream, because the output, the pending
  // bits and the counters are not reset here.
  string encode(const string& data) {
    put(256);
    reset();
    int prefix = -1;
    for (unsigned char byte : data) {
      if (prefix < 0) {
        prefix = byte;
        continue;
      }
      const auto found = m_dictionary.find({u32(prefix), byte});
      if (found != m_dictionary.end()) {
        prefix = int(found->second);
        continue;
      }
      // The code goes out before its entry is added, so a width switch caused by that entry first
      // applies to the next code.
      emit(u32(prefix));
      // Twelve bits reach code 4095, so nothing is added once `m_next` is 4096.
      if (m_next < 4096) {
        m_dictionary[{u32(prefix), byte}] = m_next;
        growAfter(m_next++);
      } else if (m_options.clearWhenFull) {
        clear();
      }
      if (m_options.clearAfterCodes && codes % m_options.clearAfterCodes == 0) clear();
      // The byte that broke the match starts the next one. It survives a clear, so the first code
      // after a clear is a plain byte, as the decoder demands.
      prefix = byte;
    }
    // Empty data leaves `prefix` at -1, and the stream is then just the clear and end codes.
    if (prefix >= 0) emit(u32(prefix));
    put(257);
    // The last byte is filled with zero bits on the right, since the codes are packed from the top
    // bit down.
    if (m_bitCount) m_out.push_back(char(m_bits << (8 - m_bitCount)));
    return m_out;
  }

  size_t codes = 0;
  size_t fullTableCodes = 0;  // codes written with all 4096 entries defined

 private:
  // Takes the number of the entry just defined, not the next free one. With early change, defining
  // entry 511 makes the following code 10 bits wide, although 511 itself still fits in 9.
  void growAfter(u32 added) {
    const std::vector<u32> points =
        m_options.earlyChange ? std::vector<u32>{511, 1023, 2047} : std::vector<u32>{512, 1024, 2048};
    for (u32 point : points) {
      if (added == point) ++m_width;
    }
  }
  // For data codes. Clear and end codes go straight to put(), so they count in neither total.
  void emit(u32 code) {
    put(code);
    ++codes;
    if (m_next == 4096) ++fullTableCodes;
  }
  // The clear code must still be written at the old width; the decoder returns to 9 bits after
  // reading it.
  void clear() {
    put(256);
    reset();
  }
  void reset() {
    m_dictionary.clear();
    // 256 and 257 are the clear and end codes, so the first free entry is 258.
    m_next = 258;
    m_width = 9;
  }
  // Bits that do not fill a byte wait in `m_bits` for the next code. Code 256 at 9 bits writes
  // 0x80 and leaves one 0 bit pending.
  void put(u32 code) {
    for (int bit = int(m_width) - 1; bit >= 0; --bit) {
      m_bits = (m_bits << 1) | ((code >> bit) & 1);
      if (++m_bitCount == 8) {
        m_out.push_back(char(m_bits));
        m_bits = 0;
        m_bitCount = 0;
      }
    }
  }

  tOptions m_options;
  // Maps a known string's code and one more byte to the code of the longer string, so no strings
  // need storing.
  std::map<std::pair<u32, unsigned char>, u32> m_dictionary;
  u32 m_next = 258;
  unsigned m_width = 9;
  string m_out;
  u32 m_bits = 0;
  int m_bitCount = 0;
};

// Binds the early change flag, which the common filter signature has no place for.
tFilterFunction lzw(bool earlyChange) {
  return [earlyChange](const u8* d, u32 n, unsigned char** out) { return decodeLZW(d, n, earlyChange, out); };
}

// Codes of 9 bits, packed.
string nineBitCodes(const std::vector<u32>& codes) {
  string text;
  for (u32 code : codes) {
    for (int bit = 8; bit >= 0; --bit) text += char('0' + ((code >> bit) & 1));
  }
  return packedBits(text);
}

TEST(PDFFiltersTest, LZWDecodesEncodedStreamsAcrossEveryWidthSwitch) {
  const string source = pseudoRandomText(30000, 12);
  // 700 codes after a clear bring the table to entry 957, within the 10-bit range; 1500 bring it
  // to 1757, within the 11-bit range.
  struct tCase {
    const char* name;
    CLZWEncoder::tOptions options;
  } cases[] = {
      {"early change", {true, 0, true}},
      {"late change", {false, 0, true}},
      {"a clear code in the middle (after the 10-bit switch)", {true, 700, true}},
      {"late change with clears", {false, 1500, true}},
      {"a full table read on at 12 bits", {true, 0, false}},
      {"a full table without early change", {false, 0, false}},
  };
  for (const tCase& c : cases) {
    CLZWEncoder encoder(c.options);
    const string encoded = encoder.encode(source);
    // Without clears, 4096 - 258 = 3838 codes fill the table, so 5000 codes take the stream
    // through each width and past a full table.
    ASSERT_GE(encoder.codes, 5000u) << c.name;
    if (!c.options.clearWhenFull) {
      ASSERT_GT(encoder.fullTableCodes, 1000u) << c.name;
    }
    EXPECT_EQ(source, filtered(lzw(c.options.earlyChange), encoded)) << c.name;
    // Read with the other setting, the widths change one code too early or too late. This shows
    // that the flag reaches the decoder and matters.
    EXPECT_NE(std::optional<string>(source), filtered(lzw(!c.options.earlyChange), encoded)) << c.name;
  }
}

TEST(PDFFiltersTest, LZWFailsOnAMissingClearCodeOrAnUndefinedCode) {
  // After 256 and 'A' the next entry is 258. Code 258 may be used while it is being defined: it
  // stands for the previous string plus that string's first byte, AA, which gives AAA in all. 259
  // lies beyond it, and 258 right after a clear has no previous string to build on.
  const struct {
    const char* name;
    string input;
    std::optional<string> expected;
  } cases[] = {
      {"first code a literal", nineBitCodes({'A', 257}), std::nullopt},
      {"shorter than one code", string("\x80"), std::nullopt},
      {"code above the next entry", nineBitCodes({256, 'A', 259, 257}), std::nullopt},
      {"first code after clear not a literal", nineBitCodes({256, 258, 257}), std::nullopt},
      {"the entry being defined", nineBitCodes({256, 'A', 258, 257}), string("AAA")},
      {"end of data stops reading", nineBitCodes({256, 'A', 257, 'B'}), string("A")},
      {"end of the input ends the data", nineBitCodes({256, 'A', 'B'}), string("AB")},
      {"clear codes in a row", nineBitCodes({256, 256, 'A', 256, 'B', 257}), string("AB")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, filtered(lzw(true), c.input)) << c.name;
}

// ---- Flate

string deflated(const string& data, int level = 6) {
  // compressBound is the worst case, so one call has enough room; compress2 then sets `size` to
  // the length really used.
  uLongf size = compressBound(uLong(data.size()));
  string out(size, '\0');
  EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                            uLong(data.size()), level));
  out.resize(size);
  return out;
}

// What zlib's inflate alone makes of `data` until it stops.
string inflatedByZlib(const string& data, size_t room) {
  string out(room, '\0');
  // Zeroed fields make zlib use its own allocator and must be set before inflateInit.
  z_stream stream{};
  EXPECT_EQ(Z_OK, inflateInit(&stream));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(room);
  inflate(&stream, Z_SYNC_FLUSH);
  out.resize(room - stream.avail_out);
  inflateEnd(&stream);
  return out;
}

TEST(PDFFiltersTest, FlateKeepsWhatACutStreamInflatesAndFailsOnGarbage) {
  const string source = pseudoRandomText(400000, 20);
  const string whole = deflated(source);
  EXPECT_EQ(source, filtered(decodeFlate, whole));
  const string cut = whole.substr(0, whole.size() / 2);
  const std::optional<string> partial = filtered(decodeFlate, cut);
  ASSERT_TRUE(partial);
  EXPECT_GT(partial->size(), 0u);
  EXPECT_LT(partial->size(), source.size());
  // A cut stream must give all that zlib can get from it, not merely some prefix.
  EXPECT_EQ(inflatedByZlib(cut, source.size()), *partial);
  string damaged = whole;
  damaged[damaged.size() / 2] ^= 0x5A;
  damaged[damaged.size() / 2 + 1] ^= 0xA5;
  const std::optional<string> tail = filtered(decodeFlate, damaged);
  // Damage in the middle may fail or give a partial result, and both pass. A returned result must
  // hold at least 100 bytes and start like the source.
  if (tail) {
    EXPECT_EQ(0u, source.compare(0, 100, *tail, 0, 100));
  }
  // A zlib header read as a 16-bit number must be a multiple of 31; 0xFFFF leaves 1, so the stream
  // fails before any output.
  EXPECT_EQ(std::nullopt, filtered(decodeFlate, string("\xFF\xFF garbage from the first byte")));
}

TEST(PDFFiltersTest, FlateEqualsZlibOnFiftyMegabytes) {
  string source = pseudoRandomText(50u << 20, 4);
  // Marks each 4096-byte block with its number modulo 256, so that exchanged neighbouring blocks
  // would show.
  for (size_t i = 0; i < source.size(); i += 4096) source[i] = char(i >> 12);
  const string encoded = deflated(source, 1);
  const std::optional<string> decoded = filtered(decodeFlate, encoded);
  ASSERT_TRUE(decoded);
  // A plain comparison keeps a failure from printing two 50 MB strings.
  EXPECT_TRUE(*decoded == source);
}

// ---- Predictors

// Samples of `bits` bits packed most significant first, rows byte-aligned.
struct tRows {
  u32 colors, bits, columns, rows;
  string bytes;

  // Rounds up to whole bytes: 3 colours of 1 bit in 7 columns are 21 bits, so 3 bytes.
  u64 rowBytes() const { return (u64(colors) * bits * columns + 7) / 8; }
  // `sample` counts colours within pixels: colour c of pixel p is p * colors + c. With 2-bit
  // samples, sample 5 starts at bit 10, which is byte 1, bit 2 from the top.
  u32 get(u32 row, u64 sample) const {
    u32 value = 0;
    for (u32 b = 0; b < bits; ++b) {
      const u64 bit = sample * bits + b;
      value = value << 1 | ((u8(bytes[row * rowBytes() + (bit >> 3)]) >> (7 - (bit & 7))) & 1);
    }
    return value;
  }
  // Changes just the bits of this sample, so neighbours and padding bits stay as they were.
  void set(u32 row, u64 sample, u32 value) {
    for (u32 b = 0; b < bits; ++b) {
      const u64 bit = sample * bits + b;
      char& byte = bytes[row * rowBytes() + (bit >> 3)];
      const u8 flag = u8(0x80 >> (bit & 7));
      byte = char(((value >> (bits - 1 - b)) & 1) ? u8(byte) | flag : u8(byte) & ~flag);
    }
  }
};

// The padding bits at the row ends are filled too, so comparing whole byte strings also checks
// that a predictor keeps them.
tRows randomRows(u32 colors, u32 bits, u32 columns, u32 rows, u32 seed) {
  tRows r{colors, bits, columns, rows, {}};
  r.bytes = pseudoRandomText(r.rowBytes() * rows, 256, seed);
  for (char& c : r.bytes) c = char(c - 'a');
  return r;
}

// Works on its own copy of the rows, so the caller's source stays as the expected result.
tRows tiffEncoded(tRows rows) {
  // Shifting in 64 bits keeps this defined even for 32-bit samples.
  const u32 mask = u32((u64(1) << rows.bits) - 1);
  const u64 samples = u64(rows.colors) * rows.columns;
  for (u32 y = 0; y < rows.rows; ++y) {
    // Runs from right to left because each difference needs the original left neighbour. The 8-bit
    // samples 5, 7, 4 become 5, 2, 253; the first pixel stays as it is.
    for (u64 i = samples; i-- > rows.colors;) rows.set(y, i, (rows.get(y, i) - rows.get(y, i - rows.colors)) & mask);
  }
  return rows;
}

CDecodeParamsFlateLZW predictorParams(int predictor, int colors, int bits, int columns) {
  CDecodeParamsFlateLZW params;
  params.m_predictor = predictor;
  params.m_colors = colors;
  params.m_bitsPerComponent = bits;
  params.m_columns = columns;
  return params;
}

std::optional<string> predicted(const CDecodeParamsFlateLZW& params, const string& data) {
  CTestHandle handle;
  handle.set(data);
  // The predictor replaces the handle's contents, so the result is read back from the same handle.
  if (!applyParamsFlateLZW(params, handle.get())) return std::nullopt;
  return handle.bytes();
}

TEST(PDFFiltersTest, TheTIFFPredictorRoundTripsEveryDepthAndColourCount) {
  for (u32 bits : {1u, 2u, 4u, 8u, 16u}) {
    for (u32 colors = 1; colors <= 4; ++colors) {
      const tRows source = randomRows(colors, bits, 7, 3, bits * 10 + colors);
      const tRows encoded = tiffEncoded(source);
      // Were the encoded rows equal to the source, a predictor that does nothing would pass.
      ASSERT_NE(source.bytes, encoded.bytes);
      EXPECT_EQ(source.bytes, predicted(predictorParams(2, int(colors), int(bits), 7), encoded.bytes))
          << bits << " bits, " << colors << " colours";
    }
  }
}

// PNG rows of `pixelBytes` bytes a pixel, each row tagged and filtered.
string pngEncoded(const string& data, u64 rowBytes, u64 pixelBytes, const std::vector<u8>& tags) {
  string out;
  for (u64 r = 0; r * rowBytes < data.size(); ++r) {
    // The tags repeat when there are more rows than tags, so {1} filters each row with Sub.
    const u8 tag = tags[r % tags.size()];
    out.push_back(char(tag));
    for (u64 i = 0; i < rowBytes; ++i) {
      const u8 value = u8(data[r * rowBytes + i]);
      // Stays 0 for the first pixel under Sub and the first row under Up. The neighbour comes from
      // the source, since a decoder predicts from bytes it has already restored.
      u8 before = 0;
      if (tag == 1 && i >= pixelBytes) before = u8(data[r * rowBytes + i - pixelBytes]);
      if (tag == 2 && r > 0) before = u8(data[(r - 1) * rowBytes + i]);
      out.push_back(char(value - before));
    }
  }
  return out;
}

TEST(PDFFiltersTest, PNGPredictorsUndoTheirRowsAndDropTheTags) {
  // 3 colours of 8 bits, 5 columns: 15 bytes a row, 3 a pixel; 4 rows.
  const string source = randomRows(3, 8, 5, 4, 7).bytes;
  // {2, 2, 1, 1} starts with Up, which has no row above and so leaves the first row's bytes
  // unchanged.
  const struct {
    int predictor;
    std::vector<u8> tags;
  } cases[] = {
      {10, {0}}, {11, {1}}, {12, {0, 2, 2, 2}}, {15, {0, 1, 2, 0}}, {15, {2, 2, 1, 1}},
  };
  for (const auto& c : cases) {
    const string encoded = pngEncoded(source, 15, 3, c.tags);
    EXPECT_EQ(source, predicted(predictorParams(c.predictor, 3, 8, 5), encoded)) << c.predictor;
  }
  // 16-bit samples: Sub reaches two bytes to the left.
  const string deep = randomRows(1, 16, 6, 3, 9).bytes;
  EXPECT_EQ(deep, predicted(predictorParams(11, 1, 16, 6), pngEncoded(deep, 12, 2, {1})));
  // Predictor 12 ignores the tags it is given: Up for every row but the first.
  EXPECT_EQ(source, predicted(predictorParams(12, 3, 8, 5), pngEncoded(source, 15, 3, {0, 2, 2, 2})));
}

TEST(PDFFiltersTest, PredictorEdgesKeepWholeRowsOrFail) {
  // The tag has a literal of its own because a to f would be read as part of the hex escape.
  const string row =
      "\x02"
      "abcdef";
  // TIFF row 1, 1 decodes to 1, 1 + 1 = 2, and the 5 after it is no whole row. Data shorter than a
  // row is a success with no output: 4 columns need 5 bytes with the tag, and there are 3.
  // Predictor 1 passes even with 0 columns.
  const struct {
    const char* name;
    CDecodeParamsFlateLZW params;
    string data;
    std::optional<string> expected;
  } cases[] = {
      {"12 with one row drops the tag and keeps the row", predictorParams(12, 1, 8, 6), row, string("abcdef")},
      {"15 with an Average row", predictorParams(15, 1, 8, 2), string("\x00xy\x03xy", 6), std::nullopt},
      {"15 with a Paeth row", predictorParams(15, 1, 8, 2), string("\x00xy\x04xy", 6), std::nullopt},
      {"15 with an invalid tag", predictorParams(15, 1, 8, 2), string("\x07xy"), std::nullopt},
      {"predictor 3", predictorParams(3, 1, 8, 2), string("xy"), std::nullopt},
      {"predictor 13", predictorParams(13, 1, 8, 2), string("\x00xy", 3), std::nullopt},
      {"predictor 16", predictorParams(16, 1, 8, 2), string("\x00xy", 3), std::nullopt},
      {"a row of 0 bytes", predictorParams(10, 1, 8, 0), string("\x00xy", 3), std::nullopt},
      {"no colours", predictorParams(2, 0, 8, 4), string("wxyz"), std::nullopt},
      {"1 keeps the data", predictorParams(1, 1, 8, 0), string("any"), string("any")},
      {"PNG keeps whole rows only", predictorParams(10, 1, 8, 2), string("\x00xy\x00z", 5), string("xy")},
      {"TIFF keeps whole rows only", predictorParams(2, 1, 8, 2), string("\x01\x01\x05"), string("\x01\x02")},
      {"less than one row", predictorParams(12, 1, 8, 4), string("\x02xy"), string()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, predicted(c.params, c.data)) << c.name;
}

// ---- The output limit

TEST(PDFFiltersTest, EveryExpandingFilterStopsAtTheOutputLimit) {
  constexpr u64 kLimit = 1 << 20;
  CScopedOutputLimit limit(kLimit);
  const string zeros(4 * kLimit, '\0');
  string runs;
  // 0x81 repeats its byte 257 - 129 = 128 times, so 20000 pairs make 2560000 bytes, above the
  // limit of 1048576. The first 1000 bytes of this make 64000.
  for (int i = 0; i < 20000; ++i) runs += "\x81z";
  string a85;
  // Each z stands for 4 zero bytes, so one z more than a quarter of the limit exceeds it by 4
  // bytes.
  for (u64 i = 0; i < kLimit / 4 + 1; ++i) a85 += 'z';
  CLZWEncoder encoder({true, 0, true});
  const string lzwBomb = encoder.encode(zeros);
  // The LZW case below the limit decodes to exactly the limit, which must still pass; the Flate
  // one stays a byte under it. It needs an encoder of its own, as the first one still holds its
  // output.
  const struct {
    const char* name;
    tFilterFunction filter;
    string overLimit;
    string underLimit;
  } cases[] = {
      {"flate", decodeFlate, deflated(zeros, 9), deflated(zeros.substr(0, kLimit - 1), 9)},
      {"run length", decodeRunLength, runs, runs.substr(0, 1000)},
      {"ascii85", decodeASCII85, a85, a85.substr(0, 1000)},
      {"lzw", lzw(true), lzwBomb, CLZWEncoder({true, 0, true}).encode(zeros.substr(0, kLimit))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::nullopt, filtered(c.filter, c.overLimit)) << c.name;
    EXPECT_TRUE(filtered(c.filter, c.underLimit)) << c.name;
  }
}

}  // namespace
