// The GIF coding classes that the GIF filter compiles in and the pixel
// converter shares: CGifCodecLZW, the variable-length LZW codec of GIF image
// data, and the colour quantisers that turn true-colour pixels into a
// palette of at most 256 colours: CExactGifColorTable, the exact colours of
// an image that has no more than 256 of them, and CNeuralNetQuant, the
// NeuQuant neural-network quantiser with 256 neurons.
//
// The codec reads and writes codes least significant bit first, in the
// sub-blocks of the format (a count byte and up to 255 bytes). Neither
// class records errors: they answer false.

#ifndef GIF_CODEC_H
#define GIF_CODEC_H

#include <array>
#include <memory>

#include "OrvanTypes.h"

// One colour of a palette.
struct tColorTableEntry {
  u8 red;
  u8 green;
  u8 blue;
};

class CGifCodecLZW {
 public:
  // Fills one row of palette indices into `row` (`rowSize` bytes): nonzero
  // on success.
  typedef int (*tRowInput)(u8* row, u32 rowSize, void* context);
  // Writes `count` bytes: nonzero on success.
  typedef int (*tBytesOutput)(const u8* bytes, u32 count, void* context);

  // The codes of the format are at most 12 bits wide.
  static constexpr u16 kCodeLimit = 4096;

  // Whether `initialCodeSize`, the LZW minimum code size of an image, can
  // be coded: 1 to 11 (the format's own images use 2 to 8).
  static bool acceptsCodeSize(unsigned initialCodeSize) { return initialCodeSize >= 1 && initialCodeSize <= 11; }

  // REQUIRES: acceptsCodeSize(initialCodeSize).
  explicit CGifCodecLZW(unsigned initialCodeSize);
  virtual ~CGifCodecLZW() = default;
  CGifCodecLZW(const CGifCodecLZW&) = delete;
  CGifCodecLZW& operator=(const CGifCodecLZW&) = delete;

  // Decodes the *dataSize bytes of one sub-block's data into at most
  // *destinationSize indices. On success sets *dataSize to the bytes
  // consumed and *destinationSize to the indices written and answers true;
  // the state carries over to the next call, so that a code may span
  // sub-blocks and indices left over when `destination` was full come
  // first next time. After the end code nothing more is produced. False for
  // a code beyond the next free code, and for a code equal to it while no
  // code precedes it (at the start or after a clear code). `last` is
  // accepted and not used.
  virtual bool decodePart(const u8* data, u32* dataSize, u8* destination, u32* destinationSize, bool last);

  // Encodes `rows` rows of `pixelsPerRow` palette indices, each fetched by
  // `input` into a buffer of `rowBufferSize` bytes: writes the initial code
  // size byte, the data in sub-blocks of 254 bytes but the last, and the
  // zero-length block, all through `output`. False when `input` or
  // `output` fails (no block is written after the first failure), a row
  // does not fit its buffer, or an index is not below 2^initialCodeSize.
  virtual bool encodeImage(u32 rowBufferSize, u32 pixelsPerRow, u32 rows, tRowInput input, tBytesOutput output,
                           void* context);

  // The effect of a clear code on the decoder: the code size, the table and
  // the previous code start again.
  virtual void clear();

 private:
  class Encoder;

  // Decodes one code onto the stack; false for a code the table cannot
  // have.
  bool decodeCode(u16 code);
  // Moves indices from the stack to the output.
  void popStack(u8* destination, u32 capacity, u32* written);

  u8 m_lastCharacter = 0;
  u16 m_stackTop = 0;
  u16 m_initialCodeSize;
  u16 m_codeSize;
  u16 m_codeMask;
  u16 m_clearCode;
  u16 m_endCode;
  std::array<u16, 5003> m_prefix;
  std::array<u8, 5003> m_suffix;
  std::array<u8, kCodeLimit> m_stack;
  u16 m_nextFreeCode;
  u16 m_previousCode = kCodeLimit;  // kCodeLimit: none
  u32 m_bitBuffer = 0;
  u16 m_bitCount = 0;
  bool m_ended = false;  // the end code was read
};

// A quantiser's answer for one colour.
class CQuantizeImage {
 public:
  virtual ~CQuantizeImage() = default;
  // The palette index of the colour, or -1 when the quantiser cannot
  // answer.
  virtual int getColorIndex(u8 red, u8 green, u8 blue) = 0;
};

class CExactGifColorTable : public CQuantizeImage {
 public:
  int getColorIndex(u8 red, u8 green, u8 blue) override;

  // Collects the distinct colours of `size` bytes of pixels of 24 bits
  // (red, green, blue), 32 bits (red, green, blue, alpha) or 16 bits (grey,
  // alpha; grey g counts as g, g, g); pixels with alpha 0 are passed over.
  // True when there are at most 256; other depths, a 257th colour or
  // memory running out answer false and empty the table.
  bool createColorTable(const u8* pixels, u32 size, u32 bitsPerPixel);
  // Copies the colours in order of first appearance into `entries`, which
  // holds getColorCount() of them.
  void getColorTable(tColorTableEntry* entries) const;
  u32 getColorCount() const { return m_count; }

 private:
  // The colours in order, and an open-addressed index of them: a slot holds
  // a colour's index plus one, 0 when empty, at most a quarter of them used.
  struct tTable {
    u32 colors[256];  // 0x00RRGGBB
    u16 slots[1024];
  };

  u32 slotOf(u32 color) const;
  bool add(u32 color);

  std::unique_ptr<tTable> m_table;  // made on first use
  u32 m_count = 0;
};

class CNeuralNetQuant : public CQuantizeImage {
 public:
  static constexpr int kNeurons = 256;

  // The picture (`size` bytes of red, green, blue; a trailing partial
  // pixel is passed over), kept by pointer until learn() returns, and the
  // sample factor (1 samples every pixel, 30 a thirtieth; at least 1).
  bool initnet(const u8* pixels, u32 size, int sampleFactor);
  // Trains the neurons on samples of the picture.
  bool learn();
  // Turns the neurons into plain colours, each labelled with its index.
  bool unbiasnet();
  // The 256 colours, neuron by neuron. REQUIRES: unbiasnet, not inxbuild.
  bool getColorTable(tColorTableEntry* entries) const;
  // Sorts the neurons by green and indexes them for getColorIndex.
  bool inxbuild();
  // The index of a colour at the smallest sum of channel differences.
  // REQUIRES: inxbuild.
  int getColorIndex(u8 red, u8 green, u8 blue) override;

 private:
  enum { kBlue, kGreen, kRed, kIndex };

  int contest(int blue, int green, int red);
  void alterSingle(int alpha, int neuron, int blue, int green, int red);
  void alterNeighbours(int radius, int neuron, int blue, int green, int red);
  void setRadiusPowers(int radius, int alpha);

  const u8* m_picture = nullptr;
  u32 m_length = 0;
  int m_sampleFactor = 1;
  int m_network[kNeurons][4] = {};
  int m_bias[kNeurons] = {};
  int m_frequency[kNeurons] = {};
  int m_greenIndex[kNeurons + 1] = {};
  int m_radiusPower[32] = {};
  int m_alphaDecrement = 30;
};

#endif  // GIF_CODEC_H
