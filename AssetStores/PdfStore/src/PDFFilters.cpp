// The stream filters (see PDFFilters.h). Flate inflates through zlib, DCT
// decodes through the system's JPEG decoder (JPEGReader.h) after the base
// library's header read, CCITT through the shared fax decoder
// (CCITTDecode.h); the text encodings, LZW, RunLength and the predictors
// are decoded here.

#include "PDFFilters.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "CBitView.h"
#include "CByteReader.h"
#include "CCITTDecode.h"
#include "DecodeParams.h"
#include "JPEGPixmap.h"
#include "JPEGReader.h"
#include "PDFFilterOutput.h"
#include "jpegUtils.h"
#include "ommMemory.h"

namespace {

std::atomic<u64> gOutputLimit{kPDFFilterOutputLimit};

// ---- ASCII85

// Writes the first `bytes` bytes of a group's value; a group above 2^32 - 1
// encodes nothing.
bool putGroup(CPDFFilterOutput* output, u64 value, int bytes) {
  if (value > 0xFFFFFFFFu) return false;
  for (int i = 0; i < bytes; ++i) {
    if (!output->put(u8(value >> (24 - 8 * i)))) return false;
  }
  return true;
}

// ---- ASCIIHex

int hexValue(u8 byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// ---- LZW

constexpr u32 kLZWClear = 256;
constexpr u32 kLZWEnd = 257;
constexpr u32 kLZWFirstEntry = 258;
constexpr u32 kLZWTableSize = 4096;
constexpr unsigned kLZWMinWidth = 9;
constexpr unsigned kLZWMaxWidth = 12;

// A string of the table: where it was first decoded, and its length.
struct tLZWString {
  u64 offset;
  u64 length;
};

class CLZWDecoder {
 public:
  CLZWDecoder(bool earlyChange, CPDFFilterOutput* output) : m_earlyChange(earlyChange ? 1 : 0), m_output(output) {}

  int run(const CBitView& bits) {
    if (bits.bitCount() < kLZWMinWidth || bits.peek(kLZWMinWidth, 0) != kLZWClear) return 0;
    u64 position = 0;
    while (position + m_width <= bits.bitCount()) {
      const u32 code = bits.peek(m_width, position);
      position += m_width;
      if (code == kLZWClear) {
        clear();
      } else if (code == kLZWEnd) {
        break;
      } else if (!decode(code)) {
        return 0;
      }
    }
    return 1;
  }

 private:
  void clear() {
    m_width = kLZWMinWidth;
    m_next = kLZWFirstEntry;
    m_havePrevious = false;
  }

  bool decode(u32 code) {
    const u64 start = m_output->written();
    u64 length = 1;
    if (!m_havePrevious) {
      // The first code after a clear adds no entry.
      if (code > 255 || !m_output->put(u8(code))) return false;
      m_previous = {start, 1};
      m_havePrevious = true;
      return true;
    }
    if (code > m_next) return false;
    if (code < 256) {
      if (!m_output->put(u8(code))) return false;
    } else if (code < m_next) {
      length = m_table[code].length;
      if (!m_output->repeat(m_table[code].offset, length)) return false;
    } else {
      // The entry being defined: the previous string and its first byte.
      length = m_previous.length + 1;
      if (!m_output->repeat(m_previous.offset, m_previous.length) || !m_output->reserve(1)) return false;
      m_output->putReserved(m_output->data()[m_previous.offset]);
    }
    addEntry();
    m_previous = {start, length};
    return true;
  }

  // The previous string and the first byte of the current one, which
  // follows it in the output.
  void addEntry() {
    if (m_next >= kLZWTableSize) return;
    m_table[m_next++] = {m_previous.offset, m_previous.length + 1};
    if (m_width < kLZWMaxWidth && m_next + m_earlyChange >= (1u << m_width)) ++m_width;
  }

  const u32 m_earlyChange;
  CPDFFilterOutput* m_output;
  unsigned m_width = kLZWMinWidth;
  u32 m_next = kLZWFirstEntry;
  bool m_havePrevious = false;
  tLZWString m_previous{0, 0};
  tLZWString m_table[kLZWTableSize];
};

// ---- Flate

constexpr u64 kFlateStep = 65536;

int inflateInto(z_stream* stream, CPDFFilterOutput* output) {
  int status = Z_OK;
  // Output can be pending with all input consumed: go on while it fills.
  while (status == Z_OK && (stream->avail_in > 0 || output->written() == output->capacity())) {
    if (output->written() == output->capacity() && !output->reserve(kFlateStep)) return Z_MEM_ERROR;
    const u64 room = std::min<u64>(output->capacity() - output->written(), 0x40000000u);
    stream->next_out = output->data() + output->written();
    stream->avail_out = uInt(room);
    status = inflate(stream, Z_NO_FLUSH);
    output->advance(room - stream->avail_out);
    if (status == Z_BUF_ERROR && room == stream->avail_out) break;
  }
  return status;
}

// ---- Predictors

// The TIFF predictor on one row of samples `bits` wide, `colors` to a pixel.
void undoTIFFRow(u8* row, u64 samples, u32 colors, u32 bits) {
  if (bits == 8) {
    for (u64 i = colors; i < samples; ++i) row[i] = u8(row[i] + row[i - colors]);
    return;
  }
  if (bits == 16) {
    for (u64 i = colors; i < samples; ++i) {
      const u32 sum = ummReadBE16(row + 2 * i) + ummReadBE16(row + 2 * (i - colors));
      row[2 * i] = u8(sum >> 8);
      row[2 * i + 1] = u8(sum);
    }
    return;
  }
  const u32 mask = (1u << bits) - 1;
  auto get = [&](u64 sample) {
    u32 value = 0;
    for (u32 b = 0; b < bits; ++b) {
      const u64 bit = sample * bits + b;
      value = value << 1 | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
    }
    return value;
  };
  auto set = [&](u64 sample, u32 value) {
    for (u32 b = 0; b < bits; ++b) {
      const u64 bit = sample * bits + b;
      const u8 flag = u8(0x80 >> (bit & 7));
      if ((value >> (bits - 1 - b)) & 1) {
        row[bit >> 3] |= flag;
      } else {
        row[bit >> 3] &= u8(~flag);
      }
    }
  };
  for (u64 i = colors; i < samples; ++i) set(i, (get(i) + get(i - colors)) & mask);
}

constexpr u8 kPNGNone = 0;
constexpr u8 kPNGSub = 1;
constexpr u8 kPNGUp = 2;

void undoPNGRow(u8* row, const u8* above, u64 rowBytes, u64 pixelBytes, u8 tag) {
  if (tag == kPNGSub) {
    for (u64 i = pixelBytes; i < rowBytes; ++i) row[i] = u8(row[i] + row[i - pixelBytes]);
  } else if (tag == kPNGUp && above) {
    for (u64 i = 0; i < rowBytes; ++i) row[i] = u8(row[i] + above[i]);
  }
}

int undoPNG(int predictor, u8* data, u64 size, u64 rowBytes, u64 pixelBytes, u64* kept) {
  const u64 rows = size / (rowBytes + 1);
  for (u64 r = 0; r < rows; ++r) {
    const u8* tagged = data + r * (rowBytes + 1);
    const u8 tag = predictor == 15 ? tagged[0] : predictor == 12 ? kPNGUp : predictor == 11 ? kPNGSub : kPNGNone;
    if (tag > kPNGUp) return 0;
    u8* row = data + r * rowBytes;
    std::memmove(row, tagged + 1, rowBytes);
    undoPNGRow(row, r > 0 ? row - rowBytes : nullptr, rowBytes, pixelBytes, tag);
  }
  *kept = rows * rowBytes;
  return 1;
}

bool isKnownPredictor(int predictor) {
  return predictor == 2 || (predictor >= 10 && predictor <= 15 && predictor != 13 && predictor != 14);
}

// ---- CCITT

int decodeCCITT(const u8* data, u32 size, u32 columns, u32 rows, bool blackIs1, unsigned char** out,
                void (*decode)(const CCCITTBits&, u32, u32, u8*)) {
  if (columns == 0) return 0;
  const u64 total = u64(rows) * ((u64(columns) + 7) / 8);
  // The Group 4 decoder's two rows of changing elements take 8 bytes a
  // column: a wide row of few rows costs that, not its output.
  const u64 working = std::max(total, 8 * (u64(columns) + 8));
  if (working > pdfFilterOutputLimit() || !ommResizeHdl(out, u32(total))) return 0;
  u8* pixels = *out;
  std::memset(pixels, 0, total);
  decode(CCCITTBits(CByteReader(data, size)), columns, rows, pixels);
  if (!blackIs1) {
    for (u64 i = 0; i < total; ++i) pixels[i] = u8(~pixels[i]);
  }
  return 1;
}

// ---- DCT

// The rows of the decoded image in one block.
struct tDCTRows : JPEGParam {
  u8* pixels;
  u64 rowBytes;
  u32 rows;
};

int copyDCTRow(u8* data, u32 row, JPEGParam* param) {
  tDCTRows* rows = static_cast<tDCTRows*>(param);
  if (row >= rows->rows) return 0;
  std::memcpy(rows->pixels + row * rows->rowBytes, data, rows->rowBytes);
  return 1;
}

}  // namespace

u64 pdfFilterOutputLimit() { return gOutputLimit.load(std::memory_order_relaxed); }

void pdfSetFilterOutputLimit(u64 limit) {
  gOutputLimit.store(limit ? std::min<u64>(limit, kommMaxHandleSize) : kPDFFilterOutputLimit,
                     std::memory_order_relaxed);
}

int decodeASCII85(const u8* data, u32 size, unsigned char** out) {
  CByteReader reader(data, size);
  CPDFFilterOutput output(out, 4);
  if (!output.reserve(std::min<u64>(size, pdfFilterOutputLimit()))) return 0;
  u64 value = 0;
  int count = 0;
  while (!reader.atEnd()) {
    const u8 byte = reader.readU8();
    if (pdfIsWhiteSpace(byte)) continue;
    if (byte == '~') break;
    if (byte == 'z') {
      if (count != 0 || !output.fill(0, 4)) return 0;
      continue;
    }
    if (byte < '!' || byte > 'u') return 0;
    value = value * 85 + (byte - '!');
    if (++count == 5) {
      if (!putGroup(&output, value, 4)) return 0;
      value = 0;
      count = 0;
    }
  }
  if (count > 1) {
    for (int i = count; i < 5; ++i) value = value * 85 + 84;
    if (!putGroup(&output, value, count - 1)) return 0;
  }
  return output.finish();
}

int decodeASCIIHex(const u8* data, u32 size, unsigned char** out) {
  CByteReader reader(data, size);
  CPDFFilterOutput output(out, 4096);
  if (!output.reserve(std::min<u64>((u64(size) + 1) / 2, pdfFilterOutputLimit()))) return 0;
  int high = -1;
  while (!reader.atEnd()) {
    const u8 byte = reader.readU8();
    if (pdfIsWhiteSpace(byte)) continue;
    if (byte == '>') break;
    const int digit = hexValue(byte);
    if (digit < 0) return 0;
    if (high < 0) {
      high = digit;
    } else {
      if (!output.put(u8(high << 4 | digit))) return 0;
      high = -1;
    }
  }
  if (high >= 0 && !output.put(u8(high << 4))) return 0;
  return output.finish();
}

int decodeLZW(const u8* data, u32 size, bool earlyChange, unsigned char** out) {
  CPDFFilterOutput output(out, 4096);
  CLZWDecoder decoder(earlyChange, &output);
  return decoder.run(CBitView(CByteReader(data, size))) && output.finish();
}

int decodeFlate(const u8* data, u32 size, unsigned char** out) {
  CByteReader reader(data, size);
  CPDFFilterOutput output(out, kFlateStep);
  const u64 estimate = (3 * u64(size) + kFlateStep) / kFlateStep * kFlateStep;
  if (!output.reserve(std::min(estimate, pdfFilterOutputLimit()))) return 0;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = const_cast<u8*>(reader.current());
  stream.avail_in = uInt(reader.left());
  const int status = inflateInto(&stream, &output);
  inflateEnd(&stream);
  // A damaged tail is cut off once something was inflated.
  const bool accepted = status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR ||
                        (status == Z_DATA_ERROR && output.written() > 0);
  return accepted && output.finish();
}

int decodeRunLength(const u8* data, u32 size, unsigned char** out) {
  CByteReader reader(data, size);
  CPDFFilterOutput output(out, 4096);
  while (!reader.atEnd()) {
    const u8 length = reader.readU8();
    if (length == 128) break;
    if (length < 128) {
      // A literal run cut by the end of the data keeps the bytes present.
      const u64 count = std::min<u64>(length + 1, reader.left());
      if (!output.append(reader.readBytes(count), count)) return 0;
    } else if (!reader.atEnd()) {
      if (!output.fill(reader.readU8(), 257 - length)) return 0;
    }
  }
  return output.finish();
}

int decodeCCITTGroup3(const u8* data, u32 size, u32 columns, u32 rows, bool blackIs1, unsigned char** out) {
  return decodeCCITT(data, size, columns, rows, blackIs1, out, ccittDecodeGroup3);
}

int decodeCCITTGroup4(const u8* data, u32 size, u32 columns, u32 rows, bool blackIs1, unsigned char** out) {
  return decodeCCITT(data, size, columns, rows, blackIs1, out, ccittDecodeGroup4);
}

int decodeDCT(const u8* data, u32 size, unsigned char** out, u32* width, u32* height, u32* components) {
  u32 bits = 0;
  if (!jpegGetInfoBuffer(data, size, width, height, &bits, nullptr, nullptr)) return 0;
  *components = bits / 8;
  const u64 rowBytes = u64(*width) * *components;
  const u64 total = rowBytes * *height;
  if (total == 0 || total > pdfFilterOutputLimit()) return 0;
  // The decoder's rows are as wide as its own frame: it must be the one the
  // header read found, at full size.
  if (jpegGetFrameComponentsFromPtr(data, size) != *components) return 0;
  if (!ommResizeHdl(out, u32(total))) return 0;
  // Rows a tolerant pass cannot decode stay black, not the encoded bytes
  // the handle held.
  std::memset(*out, 0, total);
  tDCTRows rows{};
  rows.pixels = *out;
  rows.rowBytes = rowBytes;
  rows.rows = *height;
  return jpegDecompressFromPtr(data, size, 0, copyDCTRow, &rows, *width, *height) == 0;
}

int applyParamsFlateLZW(const CDecodeParamsFlateLZW& params, unsigned char** handle) {
  const int predictor = params.m_predictor;
  if (predictor == 1) return 1;
  if (!isKnownPredictor(predictor)) return 0;
  if (params.m_colors < 1 || params.m_bitsPerComponent < 1 || params.m_columns < 1) return 0;
  const u64 bits = u64(params.m_colors) * u64(params.m_bitsPerComponent);
  const u64 rowBytes = (bits * u64(params.m_columns) + 7) / 8;
  const u64 pixelBytes = (bits + 7) / 8;
  u8* data = *handle;
  const u64 size = ommGetHdlSize(handle);
  u64 kept = 0;
  if (predictor == 2) {
    if (params.m_bitsPerComponent > 16) return 0;
    const u64 rows = size / rowBytes;
    const u64 samples = u64(params.m_colors) * u64(params.m_columns);
    for (u64 r = 0; r < rows; ++r) {
      undoTIFFRow(data + r * rowBytes, samples, u32(params.m_colors), u32(params.m_bitsPerComponent));
    }
    kept = rows * rowBytes;
  } else if (!undoPNG(predictor, data, size, rowBytes, pixelBytes, &kept)) {
    return 0;
  }
  return kept == size || ommResizeHdl(handle, u32(kept));
}
