// CH263Decoder: the intra pictures of H.263 streams (ITU-T H.263) and of
// the Sorenson variant Flash video carries, decoded over an MPEG reader
// into its planes of signed 16-bit samples. The Sorenson key frame stands
// at a position the caller knows; for a plain stream the intra picture
// for a requested time is searched. The picture header's optional modes
// (PLUSPTYPE and its annexes) are read so that the bitstream stays in
// step; pictures that need arithmetic coding or advanced intra coding, and
// pictures other than intra pictures, are refused. Only intra content ever
// reaches the planes.
//
// Every operation answers 1 or 0 (a wrong start code, fixed bit or size, a
// code no table holds, bits the stream does not have); nothing is written
// outside the planes. One decoder reads for one reader and request and
// keeps references to the reader's information, bit readers and planes.

#ifndef VIDEO_STORE_H263_DECODER_H
#define VIDEO_STORE_H263_DECODER_H

#include "MPEGCodeTables.h"
#include "MPEGInfo.h"
#include "OrvanTypes.h"

class CMPEGBits;
class CMPEGReader;
class IPixmap;

// H.263's code tables: MCBPC of intra pictures (table 7; `first` the
// macroblock type 3 or 4, `second` CBPC, stuffing marked), CBPY (table 9,
// the intra value) and TCOEF (table 16; `first` LAST x 64 + RUN, `second`
// |LEVEL|, the sign bit following; the escape marked).
extern const tVLCTable g_h263Table7, g_h263Table9, g_h263Table16;
// For every raster position of an 8 x 8 block its index in the zigzag
// scan.
extern const u8 g_pucH263Scan[64];

class CH263Decoder {
 public:
  // The largest coded picture side the planes take.
  static constexpr u32 kMaxCodedSize = 4096;

  explicit CH263Decoder(CMPEGReader& reader);
  CH263Decoder(const CH263Decoder&) = delete;
  CH263Decoder& operator=(const CH263Decoder&) = delete;

  // The Sorenson key frame whose picture header begins at `position` as a
  // new pixmap (one reference). A frame whose macroblocks fail part way
  // keeps what was decoded.
  int readSorensonH263Frame(u64 position, IPixmap** pixmap);
  // The intra picture for `seconds` in the plain stream from `start`
  // (pictures 1001/30000 s apart), decoded into the planes.
  int findH263IFrame(unsigned seconds, u64 start);

  // ---- The layers, each reading the picture-data buffer.
  // The picture at the buffer position: header, then GOBs or slices.
  int readH263Frame();
  // GOB `gob` (its header when one stands first, from the second on), or
  // the GOB its header names; `gob` becomes that number.
  int readGroupOfBlocks(u32* gob);
  // One slice (the first one's header a short form), marking `decoded`.
  int readSlice(bool first, u8* decoded);
  int readH263Macroblock();
  int readSorensonH263Macroblock();
  // The Sorenson picture header.
  int getSorensonH263FrameType();
  int readH263IntraMacroblockType();
  int readCBPY();
  // DQUANT of a macroblock with a quantiser change.
  int readDQuant();
  int readH263Block(unsigned block);
  int readH263CoeffFromTable16(int* last, int* run, int* level);
  void invH263Scan(unsigned block);
  void invH263Quantisation(unsigned block);
  int setH263ValuesInColorMatrices(unsigned block);
  int readBackChannelMessage();
  int readReferencePictureResamplingParameters();
  // Passes the stuffing bits up to the next byte boundary (8 when the
  // position already is on one); they must be 0.
  int setByteAlignment();

  // ---- The arithmetic.
  // A reconstructed AC level under `quant`, saturated to -2048 ... 2047.
  static int reconstructLevel(int level, int quant);
  // The quantiser after DQUANT `code` (0 to 3: -1, -2, +1, +2), 1 ... 31.
  static int stepQuantiser(int quant, u32 code);
  // The quantiser after a modified-quantization relative step, `bit` the
  // code's second bit.
  static int stepModifiedQuantiser(int quant, u32 bit);
  // The chroma quantiser under modified quantization.
  static int chromaQuantiser(int quant);

 private:
  u32 take(unsigned n);
  bool ok() const { return m_ok; }
  int getVLC(const tVLCTable& table, const tVLC** entry);
  int readPictureHeader();
  int readPlusType();
  int readCustomFormat();
  int readPictureOptions();
  // Sizes the planes for the display size; the coded size is rounded up
  // to macroblocks.
  int preparePlanes(u32 width, u32 height);
  int decodeBlocks();
  int startsWithCode();
  // The zero stuffing before a GOB or slice start code, when it stands
  // next.
  int passStuffing();
  int readSliceHeader(bool first, u32* address);
  u32 addressBits() const;

  CMPEGReader& m_reader;
  tMPEGInfo& m_info;
  tH263Info& m_h263;
  CMPEGBits& m_bits;
  bool m_ok = true;
  u32 m_decodedCount = 0;  // macroblocks of the picture's slices so far
};

#endif  // VIDEO_STORE_H263_DECODER_H
