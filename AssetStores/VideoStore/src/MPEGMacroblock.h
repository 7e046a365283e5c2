// CMPEGMacroblock: the macroblock layer of MPEG-1 and MPEG-2 video. It
// decodes the macroblocks of one slice from the picture-data buffer
// (MPEGBits.h) into three planes of signed 16-bit samples: address and
// type, quantiser, the motion-vector syntax (read and passed over, as only
// intra pictures are shown), coded block pattern, the coefficients of each
// block, inverse scan, inverse quantisation, the integer inverse DCT and
// the storing of each 8 x 8 block, chroma upsampled to full resolution.
//
// The picture's parameters and the layer's working fields live in
// tMPEGInfo (MPEGInfo.h). Every operation answers 1, or 0 for a code no
// table holds, a value the syntax does not allow or bits the stream does
// not have; nothing is ever written outside the planes.

#ifndef VIDEO_STORE_MPEG_MACROBLOCK_H
#define VIDEO_STORE_MPEG_MACROBLOCK_H

#include <cstdint>

#include "MPEGBits.h"
#include "MPEGCodeTables.h"
#include "MPEGInfo.h"

// Three full-resolution planes of `stride` x `lines` samples: the
// macroblock columns x 16 by the macroblock rows x 16.
struct tMPEGPlanes {
  int16_t* luminance;
  int16_t* blue;
  int16_t* red;
  u32 stride;
  u32 lines;
};

class CMPEGMacroblock {
 public:
  // REQUIRES: info, bits and planes outlive the decoder; the planes are
  // info.macroblockColumns x 16 by info.macroblockRows x 16.
  CMPEGMacroblock(tMPEGInfo& info, CMPEGBits& bits, const tMPEGPlanes& planes)
      : m_info(info), m_bits(bits), m_planes(planes) {}
  CMPEGMacroblock(const CMPEGMacroblock&) = delete;
  CMPEGMacroblock& operator=(const CMPEGMacroblock&) = delete;

  // Prepares the first macroblock of a slice of macroblock row `row` with
  // its quantiser_scale_code: resets the DC predictors and the address.
  // Fails for a row outside the picture or a code of 0.
  int startSlice(u32 row, u8 quantiserScaleCode);
  // Decodes the next macroblock and stores its blocks.
  int getMacroblockData();

  // The steps of a macroblock, in order.
  int getIncrementValue(u32* increment);
  int getMacroblockType();
  // The spatial-temporal weight class of a type with kMacroblockWeightCode,
  // from the spatial_temporal_weight_code it reads (none for table 0).
  int getWeightClass();
  int getMacroblockModes();
  int getMotionVectors(unsigned s);
  int getCodedBlockPattern();
  // The number of blocks of the chroma format (6, 8 or 12), 0 for another.
  unsigned blockCount() const;

  // The steps of block `n` (0 to 3 luminance, then Cb and Cr in turn):
  // its coefficients in scan order, those in raster order with the block's
  // weighting matrix, the dequantised coefficients, the inverse DCT and
  // the stored samples.
  int getBlock(unsigned n);
  void invScan(unsigned n);
  void invQuantisation();
  int setValuesInColorMatrices(unsigned n);

  // The inverse DCT of `coefficients` (raster order) into `samples`: each
  // the sum of coefficient x g_psValuesIDCT over the non-zero
  // coefficients, divided by 10000 toward zero, neither shifted nor
  // clipped (beyond the 16-bit range).
  static void discretCosineTransformation(const int16_t coefficients[64], int16_t samples[64]);

  // The DC predictors' value after a reset: 128 x 2^intra_dc_precision.
  void resetDCPredictors();

  // The code of `table` the next bits hold, taken from the buffer (the
  // H.263 layers read their tables with it too).
  int getVLC(const tVLCTable& table, const tVLC** entry);

 private:
  int getMotionVector(unsigned r, unsigned s);
  int getMotionCode(int16_t* code);
  int getDMVector(int16_t* value);
  int getDCCoefficient(unsigned n, int* dc);
  // One run and level of an AC table, or the end of the block (`end`).
  int getCoefficient(const tVLCTable& table, int* run, int* level, bool* end);
  int getEscapedLevel(int* level);
  // The component (0 Y, 1 Cb, 2 Cr) and the plane of block `n`.
  static unsigned componentOf(unsigned n) { return n < 4 ? 0 : 1 + (n - 4) % 2; }
  // The raster position of each scan position in the picture's scan.
  const u8* scanOrder() const;
  int16_t* planeOf(unsigned n) const;

  tMPEGInfo& m_info;
  CMPEGBits& m_bits;
  tMPEGPlanes m_planes;
  // How many of the block's first scan positions may hold non-zero levels:
  // getBlock sets it to those it wrote, so that the steps after it pass
  // over the (mostly zero) rest; all 64 until then, for levels set by
  // hand.
  unsigned m_scannedEnd = 64;
};

#endif  // VIDEO_STORE_MPEG_MACROBLOCK_H
